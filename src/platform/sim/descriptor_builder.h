#pragma once
// Standard USB descriptors built from their fields (the device descriptor's
// builder is platform/usb_device_descriptor.h): string descriptors (UTF-16LE, and the language list
// as string 0) and a configuration descriptor of a bulk-only mass-storage device (one interface,
// bulk IN and bulk OUT endpoints).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_descriptor_layout.h"
#include "platform/usb_device_descriptor.h"

namespace zentrova::platform::sim {

using DeviceDescriptorFields = platform::DeviceDescriptorFields;

struct ConfigurationFields {
  std::uint8_t bConfigurationValue = 1;
  std::uint8_t iConfiguration = 0;
  std::uint8_t bmAttributes = usb_descriptor::configuration::kAttributesReserved;
  std::uint8_t bMaxPower = 0;         // in units of 2 mA
  std::uint16_t maxPacketSize = 512;  // of both bulk endpoints
  bool operator==(const ConfigurationFields&) const = default;
};

// Nothing when the text needs more than 126 UTF-16 units.
std::optional<std::vector<std::uint8_t>> BuildStringDescriptor(const std::u16string& text);
std::vector<std::uint8_t> BuildLanguageDescriptor(const std::vector<std::uint16_t>& languages);
std::vector<std::uint8_t> BuildConfigurationDescriptor(const ConfigurationFields& fields);

}  // namespace zentrova::platform::sim
