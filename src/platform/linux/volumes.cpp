/*
 * Lists the volumes of a set of disks, and numbers volumes, disks and optical drives through three
 * slot sets keyed by syspath.
 */
#include "platform/linux/volumes.h"

namespace zentrova::platform::linux_backend {

std::vector<Volume> ListVolumes(const std::vector<Disk>& disks, const std::vector<Mount>& mounts,
                                FileSystemCheck& check) {
  std::vector<Volume> out;
  for (std::size_t i = 0; i < disks.size(); ++i) {
    const Disk& disk = disks[i];
    for (const Partition& p : disk.partitions) {
      // Each partition is a volume, tied to its disk by index i and to a mount found by device
      // number or node.
      out.push_back(
          {i, p, p.device, FindMount(mounts, p.device.major, p.device.minor, p.device.devnode)});
    }
    if (!disk.partitions.empty()) continue;
    auto mount = FindMount(mounts, disk.device.major, disk.device.minor, disk.device.devnode);
    // A disk without partitions counts as a volume only when it is mounted, optical or removable,
    // or when the check says it carries a file system.
    if (mount || disk.kind == MediaKind::kCdrom || disk.removable || check.Carries(disk)) {
      out.push_back({i, std::nullopt, disk.device, std::move(mount)});
    }
  }
  return out;
}

void DriveNumbering::Update(const std::vector<Disk>& all, const std::vector<Volume>& volumes) {
  std::vector<std::string> volumeKeys, diskKeys, opticalKeys;
  for (const Volume& v : volumes) volumeKeys.push_back(v.device.syspath);
  for (const Disk& d : all) {
    (d.kind == MediaKind::kCdrom ? opticalKeys : diskKeys).push_back(d.device.syspath);
  }
  letters.Update(volumeKeys);
  disks.Update(diskKeys);
  opticals.Update(opticalKeys);
}

std::optional<std::uint32_t> DriveNumbering::NumberOf(const Disk& disk) const {
  // The disk is looked up in the set of its own kind, so it gets a number only if the last Update
  // included it.
  const StableSlots& slots = disk.kind == MediaKind::kCdrom ? opticals : disks;
  const auto slot = slots.SlotOf(disk.device.syspath);
  if (!slot) return std::nullopt;
  return static_cast<std::uint32_t>(*slot);
}

}  // namespace zentrova::platform::linux_backend
