#pragma once
// Lays out a storage device descriptor (STORAGE_DEVICE_DESCRIPTOR) as the
// system returns it: the fixed part, then the zero-terminated texts, their
// offsets in the fixed part (0 = text absent).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/machine_model.h"

namespace zentrova::platform::sim {

// The fixed part's size (the structure's size on the original platform,
// which Version reports); texts follow it.
inline constexpr std::size_t kStorageDescriptorFixedSize = 40;

// Nothing when the result would exceed the descriptor's 4096 bytes.
std::optional<std::vector<std::uint8_t>> BuildStorageDescriptor(
    const StorageDescriptorFields& fields, bool removable);

}  // namespace zentrova::platform::sim
