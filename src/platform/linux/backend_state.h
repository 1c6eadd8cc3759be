#pragma once
// The state of one Linux backend: the view of the device tree, the latest
// listing of disks and volumes with their letters and numbers, and the open
// handles. Shared by the files that implement LinuxPlatform.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/block_inventory.h"
#include "platform/linux/device_view.h"
#include "platform/linux/instance_tree.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/pci_names.h"
#include "platform/linux/sg_device.h"
#include "platform/linux/system_names.h"
#include "platform/linux/volumes.h"

namespace zentrova::platform::linux_backend {

// What a handle stands for.
struct HandleTarget {
  enum class Kind { kVolume, kDisk, kHostController, kHub };
  Kind kind = Kind::kVolume;
  std::string syspath;  // volume, disk, root hub or hub
  DeviceNode node;      // the whole-disk node, opened at the first request
  bool nodeTried = false;
};

struct LinuxPlatform::Impl {
  explicit Impl(std::string rootPrefix);

  // Re-reads disks, mounts and volumes and renumbers them.
  void Refresh();
  void RefreshIfEmpty();
  const InstanceTree& Instances();

  std::string Path(const std::string& absolute) const { return root + absolute; }
  bool Live() const { return root.empty(); }

  const Volume* VolumeOfLetter(char letter) const;
  const Volume* VolumeAt(const std::string& syspath) const;
  const Disk* DiskAt(const std::string& syspath) const;
  // The disk behind a handle of a volume, disk or interface.
  const Disk* DiskOf(Handle handle) const;
  HandleTarget* Target(Handle handle);
  Handle Add(HandleTarget target);
  std::optional<char> LetterOf(const Volume& volume) const;
  // The letter of a root path "E:\" or DOS name "E:".
  const Volume* VolumeOfRoot(const std::string& root) const;
  // The hub behind a hub handle, as it is now.
  std::optional<UsbDeviceInfo> HubOf(Handle handle);
  // Opens the whole-disk node behind a handle for pass-through (once); the
  // node may have failed to open. Nothing for a handle without a disk.
  const DeviceNode* PassThroughNode(Handle handle);

  std::string root;
  std::unique_ptr<DeviceView> view;
  std::vector<Disk> disks;
  std::vector<Mount> mounts;
  std::vector<Volume> volumes;
  DriveNumbering numbering;
  std::optional<InstanceTree> instances;
  std::map<Handle, HandleTarget> handles;
  Handle nextHandle = 1;
  PciNames pciNames;
  std::optional<std::vector<StorageController>> controllers;
  bool rawIo = false;
  bool listed = false;
};

}  // namespace zentrova::platform::linux_backend
