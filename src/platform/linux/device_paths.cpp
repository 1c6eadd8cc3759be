#include "platform/linux/device_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/linux/backend_state.h"

namespace zentrova::platform::linux_backend {

namespace fs = std::filesystem;

namespace {

bool IsBlockNode(const std::string& path, const std::vector<std::string>& blockNodes) {
  return std::ranges::find(blockNodes, path) != blockNodes.end();
}

// The path as the system sees it: below the root prefix, absolute.
fs::path InTree(const std::string& root, const std::string& path) {
  const fs::path absolute = fs::path(path).is_absolute() ? fs::path(path) : fs::absolute(path);
  return root.empty() ? absolute : fs::path(root + absolute.string());
}

// A resolved path without the root prefix (left as it is when a link led
// out of the tree).
std::string OutOfTree(const std::string& root, const fs::path& resolved) {
  if (root.empty()) return resolved.string();
  std::error_code error;
  const fs::path base = fs::canonical(root, error);
  const fs::path relative = resolved.lexically_relative(base);
  if (error || relative.empty() || *relative.begin() == "..") return resolved.string();
  return (fs::path("/") / relative).string();
}

}  // namespace

FoundPath FindDevicePath(const std::string& root, const std::string& path,
                         const std::vector<std::string>& blockNodes) {
  std::error_code error;
  const fs::path resolved = fs::canonical(InTree(root, path), error);
  if (error) {
    // A captured tree has no device files: the block layer's name is enough.
    const std::string named = fs::path(path).lexically_normal().string();
    if (IsBlockNode(named, blockNodes)) return {FoundPath::Kind::kBlockDevice, named};
    return {FoundPath::Kind::kMissing, named};
  }
  const std::string found = OutOfTree(root, resolved);
  const fs::file_status status = fs::status(resolved, error);
  if (fs::is_directory(status)) return {FoundPath::Kind::kDirectory, found};
  if (fs::is_block_file(status) || IsBlockNode(found, blockNodes)) {
    return {FoundPath::Kind::kBlockDevice, found};
  }
  return {FoundPath::Kind::kOther, found};
}

FoundPath LinuxPlatform::FindPath(const std::string& path) {
  impl_->RefreshIfEmpty();
  std::vector<std::string> nodes;
  for (const Disk& disk : impl_->disks) {
    if (!disk.device.devnode.empty()) nodes.push_back(disk.device.devnode);
    for (const Partition& p : disk.partitions) {
      if (!p.device.devnode.empty()) nodes.push_back(p.device.devnode);
    }
  }
  return FindDevicePath(impl_->root, path, nodes);
}

}  // namespace zentrova::platform::linux_backend
