/*
 * Builds a UsbDeviceInfo from one USB device's descriptors attribute and its sysfs attributes, and
 * forms the sysfs name of a hub's child at a given port.
 */
#include "platform/linux/usb_device_info.h"

#include "platform/linux/block_inventory.h"
#include "platform/usb_device_descriptor.h"

namespace zentrova::platform::linux_backend {

namespace ud = usb_descriptor;
namespace udd = usb_descriptor::device;

std::optional<UsbDeviceInfo> ReadUsbDevice(DeviceView& view, const SysDevice& device) {
  auto descriptors = view.BinaryAttribute(device, "descriptors");
  // The length check comes first so that ParseDeviceDescriptor always has a whole device
  // descriptor to read.
  if (!descriptors || descriptors->size() < udd::kSize) return std::nullopt;
  UsbDeviceInfo info;
  info.device = device;
  info.descriptors = std::move(*descriptors);
  const DeviceDescriptorFields d = ParseDeviceDescriptor(info.descriptors);
  info.bcdUsb = d.bcdUSB;
  info.vid = d.idVendor;
  info.pid = d.idProduct;
  info.isHub = d.bDeviceClass == ud::kClassHub;
  info.isRootHub = device.sysname.starts_with("usb");
  info.bus = static_cast<std::uint32_t>(NumberAttribute(view, device, "busnum").value_or(0));
  // A missing maxchild leaves ports at 0, so PortDevice accepts no port of that hub.
  info.ports = static_cast<std::uint32_t>(NumberAttribute(view, device, "maxchild").value_or(0));
  info.serial = view.Attribute(device, "serial");
  const auto interfaces = view.Attribute(device, "bNumInterfaces");
  if (interfaces) {
    try {
      // Text that is not a number leaves interfaceCount at 0.
      info.interfaceCount = static_cast<std::uint32_t>(std::stoul(*interfaces));
    } catch (const std::exception&) {
    }
  }
  return info;
}

std::string ChildName(const UsbDeviceInfo& hub, std::uint32_t port) {
  // The root hub of bus 2 at port 4 gives "2-4"; hub "1-1.3" at port 2 gives "1-1.3.2".
  if (hub.isRootHub) return std::to_string(hub.bus) + "-" + std::to_string(port);
  return hub.device.sysname + "." + std::to_string(port);
}

}  // namespace zentrova::platform::linux_backend
