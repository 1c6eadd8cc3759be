#pragma once
// The storage device descriptor (storage_descriptor.h) of a disk, laid out
// from what the device tree tells.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::platform::linux_backend {

struct DescriptorFields {
  std::uint8_t deviceType = 0;  // SCSI peripheral device type: 0 disk, 5 optical
  bool removableMedia = false;
  std::uint32_t busType = 0;
  std::optional<std::string> vendor, product, revision, serial;  // absent: offset 0
};

inline constexpr std::uint8_t kPeripheralDisk = 0x00;
inline constexpr std::uint8_t kPeripheralOptical = 0x05;

std::vector<std::uint8_t> BuildStorageDescriptor(const DescriptorFields& fields);

}  // namespace zentrova::platform::linux_backend
