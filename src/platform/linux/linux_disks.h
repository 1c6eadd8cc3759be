#pragma once
// Whole disks of this computer opened for the capacity verification: a
// node (/dev/sdb, or a partition or link of it, which names its disk),
// refused when one of its volumes is mounted or held, when it is neither
// on USB nor a card, and when the system does not let the program write.
// Reads and writes use O_DIRECT, past the page cache, and the open is
// exclusive (O_EXCL), so nothing mounts the disk meanwhile.

#include <string>

#include "platform/block_device.h"

namespace zentrova::platform::linux_backend {

class LinuxDisks final : public BlockDevices {
 public:
  explicit LinuxDisks(std::string sysRoot = "/sys", std::string mountInfo = "/proc/self/mountinfo")
      : sysRoot_(std::move(sysRoot)), mountInfo_(std::move(mountInfo)) {}

  std::optional<DiskIdentity> Describe(const std::string& path) override;
  OpenedDisk OpenForWriting(const std::string& path) override;

 private:
  std::string sysRoot_;
  std::string mountInfo_;
};

}  // namespace zentrova::platform::linux_backend
