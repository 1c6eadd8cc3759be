#pragma once
// Standard USB descriptors built from their fields: the 18-byte device
// descriptor, string descriptors (UTF-16LE, and the language list as
// string 0) and a configuration descriptor of a bulk-only mass-storage
// device (one interface, bulk IN and bulk OUT endpoints).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_descriptor_layout.h"

namespace zentrova::platform::sim {

struct DeviceDescriptorFields {
  std::uint16_t bcdUSB = 0x0200;
  std::uint8_t bDeviceClass = 0;
  std::uint8_t bDeviceSubClass = 0;
  std::uint8_t bDeviceProtocol = 0;
  std::uint8_t bMaxPacketSize0 = 64;
  std::uint16_t idVendor = 0;
  std::uint16_t idProduct = 0;
  std::uint16_t bcdDevice = 0;
  std::uint8_t iManufacturer = 0;
  std::uint8_t iProduct = 0;
  std::uint8_t iSerialNumber = 0;
  std::uint8_t bNumConfigurations = 1;
  bool operator==(const DeviceDescriptorFields&) const = default;
};

struct ConfigurationFields {
  std::uint8_t bConfigurationValue = 1;
  std::uint8_t iConfiguration = 0;
  std::uint8_t bmAttributes = usb_descriptor::configuration::kAttributesReserved;
  std::uint8_t bMaxPower = 0;         // in units of 2 mA
  std::uint16_t maxPacketSize = 512;  // of both bulk endpoints
  bool operator==(const ConfigurationFields&) const = default;
};

std::vector<std::uint8_t> BuildDeviceDescriptor(const DeviceDescriptorFields& fields);
// Nothing when the text needs more than 126 UTF-16 units.
std::optional<std::vector<std::uint8_t>> BuildStringDescriptor(const std::u16string& text);
std::vector<std::uint8_t> BuildLanguageDescriptor(const std::vector<std::uint16_t>& languages);
std::vector<std::uint8_t> BuildConfigurationDescriptor(const ConfigurationFields& fields);

}  // namespace zentrova::platform::sim
