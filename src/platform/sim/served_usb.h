#pragma once
// The descriptors a USB device of the machine model serves, laid out as
// the hub requests return them.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sim/machine_model.h"

namespace zentrova::platform::sim {

std::vector<std::uint8_t> DeviceDescriptorBytes(const UsbDevice& device);
// Exact bytes, the language list (index 0) or the text laid out; nothing
// for an index without an entry.
std::optional<std::vector<std::uint8_t>> StringDescriptorBytes(const UsbDevice& device,
                                                               std::uint8_t index);
std::optional<std::vector<std::uint8_t>> ConfigurationBytes(const UsbDevice& device);

}  // namespace zentrova::platform::sim
