#pragma once
// The USB device descriptor (layout in usb_descriptor_layout.h) as fields:
// one builder for the backends that make descriptors, one parser for the
// readers of the answers.

#include <cstdint>
#include <span>
#include <vector>

namespace zentrova::platform {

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

// The 18 bytes of the descriptor.
std::vector<std::uint8_t> BuildDeviceDescriptor(const DeviceDescriptorFields& fields);

// The fields of an answer, which may be cut short: a field whose bytes were
// not returned reads as 0.
DeviceDescriptorFields ParseDeviceDescriptor(std::span<const std::uint8_t> bytes);

}  // namespace zentrova::platform
