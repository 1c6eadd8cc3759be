#pragma once
// Layout of the storage device descriptor (STORAGE_DEVICE_DESCRIPTOR) as far
// as the system reads it. Texts are zero-terminated at the offsets given;
// an offset of 0 means the text is absent.
//   offset size field
//   0      4    Version
//   4      4    Size
//   8      1    DeviceType
//   9      1    DeviceTypeModifier
//   10     1    RemovableMedia
//   11     1    CommandQueueing
//   12     4    VendorIdOffset
//   16     4    ProductIdOffset
//   20     4    ProductRevisionOffset
//   24     4    SerialNumberOffset
//   28     4    BusType (STORAGE_BUS_TYPE)
//   32     4    RawPropertiesLength
//   36     ...  RawDeviceProperties

#include <cstddef>
#include <cstdint>

namespace zentrova::platform::storage_descriptor {
inline constexpr std::size_t kMaxSize = 4096;
inline constexpr std::size_t kVendorIdOffset = 12;
inline constexpr std::size_t kProductIdOffset = 16;
inline constexpr std::size_t kProductRevisionOffset = 20;
inline constexpr std::size_t kSerialNumberOffset = 24;
inline constexpr std::size_t kBusType = 28;
inline constexpr std::size_t kRawProperties = 36;

// STORAGE_BUS_TYPE numbers the system tells apart.
inline constexpr std::uint32_t kBusScsi = 1;
inline constexpr std::uint32_t kBusAtapi = 2;
inline constexpr std::uint32_t kBusAta = 3;
inline constexpr std::uint32_t kBusUsb = 7;
inline constexpr std::uint32_t kBusSata = 11;
inline constexpr std::uint32_t kBusNvme = 17;
}  // namespace zentrova::platform::storage_descriptor
