#pragma once
// What the scan learned about the device behind a row besides its texts:
// the device type and number that the system reports for the drive, its
// bus, whether the ATA identification found a hard disk and the disk's
// size as the system and the disk itself count it. The row's texts stay
// as they are; these facts tell disks apart and choose a report for
// drives that are neither USB flash disks nor solid-state disks.

#include <compare>
#include <cstdint>
#include <optional>

namespace zentrova::core {

// A physical device: its device type (platform/device_type.h) and
// its number among the devices of that type.
struct DeviceKey {
  std::uint32_t deviceType = 0;
  std::uint32_t deviceNumber = 0;
  auto operator<=>(const DeviceKey&) const = default;
};

struct RowDevice {
  bool known = false;  // the scan read the drive's storage descriptor
  DeviceKey key;
  std::uint32_t busType = 0;
  bool hardDisk = false;  // the ATA identification found a rotating disk
  bool silent = false;    // a request timed out: the scan asked nothing more
  // Where the volume's partition starts on the disk.
  std::optional<std::int64_t> partitionOffsetBytes;
  // The volume's size as the system answers it (read with the grouping).
  std::optional<std::uint64_t> volumeBytes;
  // The whole disk's length as the system answers it for the physical drive.
  std::optional<std::uint64_t> lengthBytes;
  // The disk's user-addressable bytes by its IDENTIFY DEVICE answer.
  std::optional<std::uint64_t> identifyBytes;
};

}  // namespace zentrova::core
