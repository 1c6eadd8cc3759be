#pragma once
// Safe removal through udisks2 on the system bus: unmount the mounted
// volumes of each disk, then power the drive off (optical drives: eject).
// sd-bus is loaded for the eject and unloaded after it.

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zentrova::platform::linux_backend {

struct EjectDisk {
  std::string node;                       // "/dev/sdb"
  std::vector<std::string> mountedNodes;  // "/dev/sdb1", ...
};

// kVetoed when udisks2 refuses because a volume is busy; kFailed when
// libsystemd, udisks2 or the system bus is not there or the request fails
// otherwise.
EjectOutcome EjectThroughUdisks(const std::vector<EjectDisk>& disks);

// The object path udisks2 gives a block device ("/dev/sdb1" ->
// ".../block_devices/sdb1"; other characters than letters and digits as
// "_xx").
std::string UdisksBlockPath(const std::string& node);

}  // namespace zentrova::platform::linux_backend
