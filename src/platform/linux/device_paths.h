#pragma once
// What a path a user names stands for on this system: a block device node,
// a directory (a mount point, perhaps), another file or nothing, with its
// links resolved. Below a root prefix (a captured tree) the links resolve
// inside the tree, and a node the block layer names counts as a block
// device even where the tree holds no device file.

#include <string>
#include <vector>

#include "platform/drive_choice.h"

namespace zentrova::platform::linux_backend {

// `root`: empty for the running system. `blockNodes`: the nodes of the
// block layer's disks and partitions ("/dev/sdb", "/dev/sdb1").
FoundPath FindDevicePath(const std::string& root, const std::string& path,
                         const std::vector<std::string>& blockNodes);

}  // namespace zentrova::platform::linux_backend
