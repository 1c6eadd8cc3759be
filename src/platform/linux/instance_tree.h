#pragma once
// The device instances above the disks: the disk and CD-ROM interfaces with
// their instance IDs, class names, friendly names and removal policies, and
// the chain of parents (USB interface, USB device, hubs, PCI controller).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/block_inventory.h"
#include "platform/linux/device_view.h"
#include "platform/linux/usb_device_info.h"
#include "platform/platform.h"

namespace zentrova::platform::linux_backend {

struct InstanceNode {
  std::optional<std::string> parent;
  std::optional<std::string> className, friendlyName, deviceDesc;
  std::optional<std::uint32_t> removalPolicy;
  std::string syspath;  // the device it stands for
};

struct DiskInterface {
  InterfaceClass cls = InterfaceClass::kDisk;
  std::string path;
  std::string instanceId;
  std::string diskSyspath;
};

struct InstanceTree {
  std::vector<DiskInterface> interfaces;  // in disk enumeration order
  std::map<std::string, InstanceNode> nodes;
};

// Removal policies (CM_REMOVAL_POLICY_*).
inline constexpr std::uint32_t kRemovalNone = 1;
inline constexpr std::uint32_t kRemovalOrderly = 2;
inline constexpr std::uint32_t kRemovalSurprise = 3;

InstanceTree BuildInstanceTree(DeviceView& view, const std::vector<Disk>& disks);

// The instance ID of a USB device or root hub.
std::string UsbInstanceIdOf(const UsbDeviceInfo& usb);

}  // namespace zentrova::platform::linux_backend
