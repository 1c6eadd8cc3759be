#pragma once
// Decoders of the USB descriptors that the topology walk reads. Each takes
// the bytes a request returned and never reads beyond them: a value whose
// bytes were not returned reads as 0 (the request buffer is zero-filled).
//
// Device descriptor (18 bytes)
//   offset size field
//   0      1    bLength
//   1      1    bDescriptorType     1
//   2      2    bcdUSB
//   4      3    bDeviceClass, bDeviceSubClass, bDeviceProtocol
//   7      1    bMaxPacketSize0
//   8      2    idVendor
//   10     2    idProduct
//   12     2    bcdDevice
//   14     1    iManufacturer
//   15     1    iProduct
//   16     1    iSerialNumber
//   17     1    bNumConfigurations
//
// Configuration descriptor (9 bytes, followed by the interface, endpoint
// and class descriptors of the configuration)
//   0      1    bLength
//   1      1    bDescriptorType     2
//   2      2    wTotalLength
//   4      1    bNumInterfaces
//   5      1    bConfigurationValue
//   6      1    iConfiguration
//   7      1    bmAttributes
//   8      1    bMaxPower           in units of 2 mA
//
// String descriptor: bLength, bDescriptorType 3, then UTF-16LE code units;
// string descriptor 0 holds the language IDs instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zentrova::usb {

using Bytes = std::span<const std::uint8_t>;

namespace device_descriptor {
inline constexpr std::size_t kBcdUsb = 2;
inline constexpr std::size_t kIdVendor = 8;
inline constexpr std::size_t kIdProduct = 10;
inline constexpr std::size_t kBcdDevice = 12;
inline constexpr std::size_t kIManufacturer = 14;
inline constexpr std::size_t kIProduct = 15;
inline constexpr std::size_t kISerialNumber = 16;
}  // namespace device_descriptor

namespace configuration_descriptor {
inline constexpr std::uint8_t kType = 2;
inline constexpr std::size_t kIConfiguration = 6;
inline constexpr std::size_t kBMaxPower = 8;
inline constexpr std::size_t kSize = 9;
}  // namespace configuration_descriptor

namespace string_descriptor {
inline constexpr std::size_t kHeader = 2;
inline constexpr std::size_t kFirstLanguage = 2;
// Only the first 50 code units of a string are taken.
inline constexpr std::size_t kMaxTextBytes = 100;
}  // namespace string_descriptor

struct DeviceDescriptor {
  std::uint16_t bcdUsb = 0;
  std::uint16_t idVendor = 0;
  std::uint16_t idProduct = 0;
  std::uint16_t bcdDevice = 0;
  std::uint8_t iManufacturer = 0;
  std::uint8_t iProduct = 0;
  std::uint8_t iSerialNumber = 0;
};

DeviceDescriptor ParseDeviceDescriptor(Bytes bytes);

// The first language ID of string descriptor 0 (bytes 2 and 3).
std::uint16_t FirstLanguage(Bytes stringDescriptor0);

// The low bytes of the first 50 UTF-16 code units after the header, with
// zero bytes left out.
std::string StringToken(Bytes stringDescriptor);

// What a configuration descriptor of the answer contributes.
struct ConfigurationValues {
  std::uint8_t iConfiguration = 0;
  std::uint8_t bMaxPower = 0;
};

// Walks the descriptors of a configuration answer by their length bytes
// and returns the values of each configuration descriptor. The walk stops
// at a length byte of 0 and at the end of the answer; a configuration
// descriptor cut off by the end of the answer contributes nothing.
std::vector<ConfigurationValues> ConfigurationDescriptors(Bytes answer);

}  // namespace zentrova::usb
