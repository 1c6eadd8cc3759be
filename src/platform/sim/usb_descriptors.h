#pragma once
// Standard USB descriptors built from their fields: the 18-byte device
// descriptor, string descriptors (UTF-16LE, and the language list as
// string 0) and a configuration descriptor of a bulk-only mass-storage
// device (one interface, bulk IN and bulk OUT endpoints).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::platform::sim {

namespace usb_descriptor {
inline constexpr std::uint8_t kTypeDevice = 1;
inline constexpr std::uint8_t kTypeConfiguration = 2;
inline constexpr std::uint8_t kTypeString = 3;
inline constexpr std::uint8_t kTypeInterface = 4;
inline constexpr std::uint8_t kTypeEndpoint = 5;

inline constexpr std::size_t kDeviceSize = 18;
inline constexpr std::size_t kConfigurationSize = 9;
inline constexpr std::size_t kInterfaceSize = 9;
inline constexpr std::size_t kEndpointSize = 7;
inline constexpr std::size_t kStringHeader = 2;
inline constexpr std::size_t kMaxStringUnits = (255 - kStringHeader) / 2;

inline constexpr std::uint8_t kClassHub = 9;
inline constexpr std::uint8_t kClassMassStorage = 8;
inline constexpr std::uint8_t kSubclassScsi = 6;
inline constexpr std::uint8_t kProtocolBulkOnly = 0x50;
inline constexpr std::uint8_t kEndpointBulk = 2;
inline constexpr std::uint8_t kEndpointIn = 0x80;
inline constexpr std::uint8_t kSelfOrBusPowered = 0x80;  // bmAttributes bit 7, always set

// GET_DESCRIPTOR wValue: descriptor type in the high byte, index in the low.
inline constexpr std::uint16_t kRequestDevice = 0x0100;
inline constexpr std::uint16_t kRequestConfiguration = 0x0200;
inline constexpr std::uint16_t kRequestString = 0x0300;
}  // namespace usb_descriptor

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
  std::uint8_t bmAttributes = usb_descriptor::kSelfOrBusPowered;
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
