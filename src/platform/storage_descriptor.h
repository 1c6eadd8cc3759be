#pragma once
// Layout of the storage device descriptor (STORAGE_DEVICE_DESCRIPTOR) as far
// as the system reads it, and its one builder and one parser. Texts are
// zero-terminated at the offsets given; an offset of 0 means the text is
// absent.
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
// The structure with its padding is 40 bytes (what Version reports); the
// texts follow it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zentrova::platform {

namespace storage_descriptor {
inline constexpr std::size_t kMaxSize = 4096;
inline constexpr std::size_t kVersion = 0;
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kDeviceType = 8;
inline constexpr std::size_t kRemovableMedia = 10;
inline constexpr std::size_t kVendorIdOffset = 12;
inline constexpr std::size_t kProductIdOffset = 16;
inline constexpr std::size_t kProductRevisionOffset = 20;
inline constexpr std::size_t kSerialNumberOffset = 24;
inline constexpr std::size_t kBusType = 28;
inline constexpr std::size_t kRawPropertiesLength = 32;
inline constexpr std::size_t kRawProperties = 36;
inline constexpr std::size_t kFixedSize = 40;

// STORAGE_BUS_TYPE numbers the system tells apart.
inline constexpr std::uint32_t kBusScsi = 1;
inline constexpr std::uint32_t kBusAtapi = 2;
inline constexpr std::uint32_t kBusAta = 3;
inline constexpr std::uint32_t kBusUsb = 7;
inline constexpr std::uint32_t kBusSata = 11;
inline constexpr std::uint32_t kBusSd = 12;
inline constexpr std::uint32_t kBusMmc = 13;
inline constexpr std::uint32_t kBusNvme = 17;

// DeviceType: the SCSI peripheral device type.
inline constexpr std::uint8_t kPeripheralDisk = 0x00;
inline constexpr std::uint8_t kPeripheralOptical = 0x05;
}  // namespace storage_descriptor

// The fields of a storage device descriptor that the program reads; the
// texts exactly as the device reports them (absent: offset 0).
struct StorageDescriptorFields {
  std::uint32_t busType = 0;
  std::optional<std::string> vendor;
  std::optional<std::string> product;
  std::optional<std::string> revision;
  std::optional<std::string> serial;
  bool operator==(const StorageDescriptorFields&) const = default;
};

// What the fixed part says of the medium besides the bus.
struct StorageMedium {
  std::uint8_t peripheralType = storage_descriptor::kPeripheralDisk;
  bool removable = false;
};

// The descriptor as the system returns it, never longer than kMaxSize: a
// text that does not fit is cut where the room ends (its zero kept), and
// one that finds no room even for its zero is absent. A NUL inside a text
// becomes a blank, so that the text keeps its length.
std::vector<std::uint8_t> BuildStorageDescriptor(const StorageDescriptorFields& fields,
                                                 const StorageMedium& medium);

// The bus type and texts of a descriptor as the system returned it. A text
// whose offset is 0 or lies outside the bytes is absent; one without a
// zero ends with the bytes.
StorageDescriptorFields ParseStorageDescriptor(std::span<const std::uint8_t> bytes);

}  // namespace zentrova::platform
