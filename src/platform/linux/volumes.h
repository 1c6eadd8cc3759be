#pragma once
// Volumes and their drive letters. A volume is a partition, or a whole disk
// without partitions that carries a file system; removable disks and
// optical drives without partitions are volumes even when empty or blank,
// so a blank or broken flash disk is still listed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/block_inventory.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/stable_slots.h"

namespace zentrova::platform::linux_backend {

struct Volume {
  std::size_t disk = 0;                // index into the disks
  std::optional<Partition> partition;  // absent: the whole disk
  SysDevice device;                    // the block device of the volume
  std::optional<Mount> mount;

  std::uint64_t SizeBytes(const Disk& d) const {
    return partition ? partition->sectorCount * kSysfsSectorBytes : d.sizeBytes;
  }
};

// What tells whether an unpartitioned fixed disk carries a file system.
struct FileSystemCheck {
  virtual ~FileSystemCheck() = default;
  virtual bool Carries(const Disk& disk) = 0;
};

// Every volume, in the order of the device list: each disk in turn with
// its partitions by number.
std::vector<Volume> ListVolumes(const std::vector<Disk>& disks, const std::vector<Mount>& mounts,
                                FileSystemCheck& check);

// Gives the volumes letters C to Z (stable while present, the lowest free
// letter for a new one) and disks and optical drives their numbers.
struct DriveNumbering {
  StableSlots letters{kLetterCount};
  StableSlots disks{1000};
  StableSlots opticals{1000};

  void Update(const std::vector<Disk>& disks, const std::vector<Volume>& volumes);
  std::optional<std::uint32_t> NumberOf(const Disk& disk) const;
};

}  // namespace zentrova::platform::linux_backend
