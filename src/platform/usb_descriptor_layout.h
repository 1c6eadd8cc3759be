#pragma once
// Byte layouts of the standard USB descriptors the boundary carries: every
// backend that builds or reads them, and the USB walk above the boundary,
// take their offsets from here. Multi-byte fields are little-endian.
//
// Device descriptor (18 bytes)
//   offset size field
//   0      1    bLength             18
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
// and class descriptors of the configuration; wTotalLength counts them all)
//   0      1    bLength             9
//   1      1    bDescriptorType     2
//   2      2    wTotalLength
//   4      1    bNumInterfaces
//   5      1    bConfigurationValue
//   6      1    iConfiguration
//   7      1    bmAttributes        bit 7 always set
//   8      1    bMaxPower           in units of 2 mA
//
// Interface descriptor (9 bytes): bLength, bDescriptorType 4,
//   bInterfaceNumber, bAlternateSetting, bNumEndpoints, bInterfaceClass,
//   bInterfaceSubClass, bInterfaceProtocol, iInterface.
// Endpoint descriptor (7 bytes): bLength, bDescriptorType 5,
//   bEndpointAddress, bmAttributes, wMaxPacketSize (2), bInterval.
//
// String descriptor: bLength, bDescriptorType 3, then UTF-16LE code units;
// string descriptor 0 holds the language IDs instead.

#include <cstddef>
#include <cstdint>

namespace zentrova::platform::usb_descriptor {

// Every descriptor starts with bLength and bDescriptorType.
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kType = 1;
inline constexpr std::size_t kHeader = 2;

inline constexpr std::uint8_t kTypeDevice = 1;
inline constexpr std::uint8_t kTypeConfiguration = 2;
inline constexpr std::uint8_t kTypeString = 3;
inline constexpr std::uint8_t kTypeInterface = 4;
inline constexpr std::uint8_t kTypeEndpoint = 5;

namespace device {
inline constexpr std::size_t kSize = 18;
inline constexpr std::size_t kBcdUsb = 2;
inline constexpr std::size_t kDeviceClass = 4;
inline constexpr std::size_t kDeviceSubClass = 5;
inline constexpr std::size_t kDeviceProtocol = 6;
inline constexpr std::size_t kMaxPacketSize0 = 7;
inline constexpr std::size_t kIdVendor = 8;
inline constexpr std::size_t kIdProduct = 10;
inline constexpr std::size_t kBcdDevice = 12;
inline constexpr std::size_t kIManufacturer = 14;
inline constexpr std::size_t kIProduct = 15;
inline constexpr std::size_t kISerialNumber = 16;
inline constexpr std::size_t kNumConfigurations = 17;
}  // namespace device

namespace configuration {
inline constexpr std::size_t kSize = 9;
inline constexpr std::size_t kTotalLength = 2;
inline constexpr std::size_t kNumInterfaces = 4;
inline constexpr std::size_t kConfigurationValue = 5;
inline constexpr std::size_t kIConfiguration = 6;
inline constexpr std::size_t kAttributes = 7;
inline constexpr std::size_t kMaxPower = 8;
inline constexpr std::uint8_t kAttributesReserved = 0x80;  // bit 7, always set
inline constexpr std::uint32_t kMaxPowerUnitMa = 2;
}  // namespace configuration

inline constexpr std::size_t kInterfaceSize = 9;
inline constexpr std::size_t kEndpointSize = 7;

// String descriptors. bLength is a byte: at most 126 whole UTF-16 code
// units follow the header.
inline constexpr std::size_t kFirstLanguage = 2;  // of string descriptor 0
inline constexpr std::size_t kMaxStringUnits = (255 - kHeader) / 2;
inline constexpr std::uint16_t kLanguageEnglishUs = 0x0409;

// Class codes.
inline constexpr std::uint8_t kClassHub = 0x09;
inline constexpr std::uint8_t kClassMassStorage = 0x08;
inline constexpr std::uint8_t kSubclassScsi = 0x06;
inline constexpr std::uint8_t kProtocolBulkOnly = 0x50;
// Endpoint fields.
inline constexpr std::uint8_t kEndpointBulk = 2;
inline constexpr std::uint8_t kEndpointIn = 0x80;

// GET_DESCRIPTOR wValue: descriptor type in the high byte, index in the low.
inline constexpr std::uint16_t kRequestTypeMask = 0xFF00;
inline constexpr std::uint16_t kRequestIndexMask = 0x00FF;
inline constexpr std::uint16_t kRequestDevice = kTypeDevice << 8;
inline constexpr std::uint16_t kRequestConfiguration = kTypeConfiguration << 8;
inline constexpr std::uint16_t kRequestString = kTypeString << 8;

}  // namespace zentrova::platform::usb_descriptor
