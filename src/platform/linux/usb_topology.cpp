/*
 * Answers hub requests from the device tree: every query enumerates the usb subsystem afresh and
 * reads each whole device with ReadUsbDevice. Root hubs sorted by bus stand for host controllers,
 * hubs are found by a name built from their instance ID, a port maps to the hub's child folder,
 * and GET_DESCRIPTOR is served from the stored descriptors or, for strings, from sysfs text
 * attributes.
 */
#include "platform/linux/usb_topology.h"

#include <algorithm>

#include "platform/linux/instance_tree.h"
#include "platform/linux/sysfs_descriptors.h"

namespace zentrova::platform::linux_backend {

namespace ud = usb_descriptor;
namespace udd = usb_descriptor::device;

namespace {

constexpr std::string_view kHubInterfaceGuid = "{f18a0e88-c30c-11d0-8815-00a0c906bed8}";

std::vector<UsbDeviceInfo> UsbDevices(DeviceView& view) {
  std::vector<UsbDeviceInfo> out;
  for (const SysDevice& d : view.Enumerate("usb")) {
    // Only entries of devtype usb_device are kept, so interfaces are dropped.
    if (d.devtype != "usb_device") continue;
    if (auto info = ReadUsbDevice(view, d)) out.push_back(std::move(*info));
  }
  return out;
}

// The sysfs attribute that holds the text of a string index.
std::optional<std::string> StringAttribute(const UsbDeviceInfo& device, std::uint8_t index) {
  // Indexing stays in range because ReadUsbDevice keeps only descriptors at least a device
  // descriptor long. When two fields share an index the earlier check wins, and only the first
  // configuration is looked at.
  const std::span<const std::uint8_t> d(device.descriptors);
  if (index == d[udd::kIManufacturer]) return "manufacturer";
  if (index == d[udd::kIProduct]) return "product";
  if (index == d[udd::kISerialNumber]) return "serial";
  const auto config = ConfigurationFrom(d, 0, ud::configuration::kSize);
  if (config && config->size() > ud::configuration::kIConfiguration &&
      index == (*config)[ud::configuration::kIConfiguration]) {
    return "configuration";
  }
  return std::nullopt;
}

}  // namespace

std::vector<UsbDeviceInfo> RootHubs(DeviceView& view) {
  std::vector<UsbDeviceInfo> hubs = UsbDevices(view);
  std::erase_if(hubs, [](const UsbDeviceInfo& d) { return !d.isRootHub; });
  std::sort(hubs.begin(), hubs.end(),
            [](const UsbDeviceInfo& a, const UsbDeviceInfo& b) { return a.bus < b.bus; });
  return hubs;
}

std::string HubName(const UsbDeviceInfo& hub) {
  std::string name = UsbInstanceIdOf(hub);
  // Backslashes become '#', so "A\B\C" gives "A#B#C#" followed by the hub interface GUID.
  std::replace(name.begin(), name.end(), '\\', '#');
  return name + "#" + std::string(kHubInterfaceGuid);
}

std::optional<UsbDeviceInfo> HubByName(DeviceView& view, const std::string& name) {
  for (UsbDeviceInfo& d : UsbDevices(view)) {
    // Each call reads every USB device again; the first hub whose name matches is returned.
    if ((d.isHub || d.isRootHub) && HubName(d) == name) return std::move(d);
  }
  return std::nullopt;
}

std::optional<UsbDeviceInfo> PortDevice(DeviceView& view, const UsbDeviceInfo& hub,
                                        std::uint32_t port) {
  // Ports count from 1 up to maxchild; port 0 and ports beyond it are refused.
  if (port == 0 || port > hub.ports) return std::nullopt;
  // For a root hub at .../usb1 and port 2 this opens .../usb1/1-2; an empty port or a child that
  // is not a whole device gives nothing.
  const auto child = view.FromSyspath(hub.device.syspath + "/" + ChildName(hub, port));
  if (!child || child->devtype != "usb_device") return std::nullopt;
  return ReadUsbDevice(view, *child);
}

std::optional<std::vector<std::uint8_t>> PortDescriptor(DeviceView& view,
                                                        const UsbDeviceInfo& device,
                                                        std::uint16_t wValue, std::uint16_t wIndex,
                                                        std::uint16_t wLength) {
  // The descriptor type comes from the high byte of wValue and its index from the low byte.
  const auto type = static_cast<std::uint8_t>((wValue & ud::kRequestTypeMask) >> 8);
  const auto index = static_cast<std::uint8_t>(wValue & ud::kRequestIndexMask);
  const std::span<const std::uint8_t> d(device.descriptors);
  switch (type) {
    case ud::kTypeDevice: {
      // At most one device descriptor is returned, cut to wLength: wLength 8 gives its first 8
      // bytes.
      const auto bytes = d.first(std::min<std::size_t>(udd::kSize, wLength));
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    case ud::kTypeConfiguration:
      return ConfigurationFrom(d, index, wLength);
    case ud::kTypeString: {
      // Index 0 asks for the language list and is answered for any wIndex; other strings are
      // answered only in US English.
      if (index == 0) return LanguageDescriptor(wLength);
      if (wIndex != ud::kLanguageEnglishUs) return std::nullopt;
      const auto attribute = StringAttribute(device, index);
      if (!attribute) return std::nullopt;
      const auto text = view.Attribute(device.device, *attribute);
      if (!text) return std::nullopt;
      return StringDescriptor(*text, wLength);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace zentrova::platform::linux_backend
