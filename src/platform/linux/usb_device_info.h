#pragma once
// What the device tree tells about one USB device: its device descriptor
// (from the "descriptors" attribute), its strings, its place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/device_view.h"
#include "platform/usb_descriptor_layout.h"

namespace zentrova::platform::linux_backend {

struct UsbDeviceInfo {
  SysDevice device;
  std::vector<std::uint8_t> descriptors;  // device descriptor, then configurations
  std::uint16_t bcdUsb = 0, vid = 0, pid = 0;
  bool isHub = false;
  bool isRootHub = false;  // "usb<bus>"
  std::uint32_t bus = 0;
  std::uint32_t ports = 0;  // maxchild of a hub
  std::optional<std::string> serial;
  std::uint32_t interfaceCount = 0;
};

// Reads a USB device (devtype usb_device); nothing when its descriptors
// cannot be read or are shorter than a device descriptor.
std::optional<UsbDeviceInfo> ReadUsbDevice(DeviceView& view, const SysDevice& device);

// The child of a hub at a port ("1-1.3" is port 3 of hub "1-1"; "1-2" is
// port 2 of root hub "usb1").
std::string ChildName(const UsbDeviceInfo& hub, std::uint32_t port);

}  // namespace zentrova::platform::linux_backend
