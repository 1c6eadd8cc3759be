// LinuxPlatform: device instances, the USB hub requests and the system's
// names.

#include <array>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/linux/backend_state.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/udisks_eject.h"
#include "platform/linux/usb_topology.h"

namespace zentrova::platform::linux_backend {

namespace {

// Registry key prefix; HcdDriverKeyName appends a four-digit controller index.
constexpr const char* kUsbClassKey = "{36FC9E60-C465-11CF-8056-444553540000}\\";
// Connection status reported for a port that has a device.
constexpr std::uint32_t kConnected = 1;
// HubPortCount clamps to this, so the cast to uint8 keeps the value.
constexpr std::uint32_t kMaxPorts = 255;
// smartmontools' drive database: the copy update-smart-drivedb keeps
// current first, then the one of the package.
constexpr std::array<const char*, 2> kDriveDatabasePaths = {
    "/var/lib/smartmontools/drivedb/drivedb.h", "/usr/share/smartmontools/drivedb.h"};

// Only the first line; a missing or empty file gives nullopt.
std::optional<std::string> ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// The whole file as bytes, or nullopt when it cannot be opened.
std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's whole text when it is no longer than `cap` bytes.
std::optional<std::string> ReadAtMost(const std::string& path, std::size_t cap) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Asks for one byte more than cap: getting more than cap bytes means the file is too long, so
  // with cap 1000 a 1500-byte file yields 1001 bytes and is rejected.
  std::string text(cap + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad() || in.gcount() < 0 || static_cast<std::size_t>(in.gcount()) > cap) {
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

// Refreshes first; the other lookups here read the last built Instances() without refreshing.
std::vector<std::string> LinuxPlatform::PresentInterfaces(InterfaceClass cls) {
  impl_->Refresh();
  std::vector<std::string> out;
  for (const DiskInterface& i : impl_->Instances().interfaces) {
    if (i.cls == cls) out.push_back(i.path);
  }
  return out;
}

// Linear search by exact path; the paths come from the last build.
std::optional<std::string> LinuxPlatform::InterfaceInstanceId(const std::string& path) {
  for (const DiskInterface& i : impl_->Instances().interfaces) {
    if (i.path == path) return i.instanceId;
  }
  return std::nullopt;
}

// Exact-match lookup by instance ID; an unknown ID gives nullopt.
std::optional<std::string> LinuxPlatform::Property(const std::string& instanceId,
                                                   DeviceProperty property) {
  const auto& nodes = impl_->Instances().nodes;
  const auto it = nodes.find(instanceId);
  if (it == nodes.end()) return std::nullopt;
  switch (property) {
    case DeviceProperty::kClass:
      return it->second.className;
    case DeviceProperty::kFriendlyName:
      return it->second.friendlyName;
    case DeviceProperty::kDeviceDesc:
      return it->second.deviceDesc;
  }
  // Reached only for a property value outside the listed cases.
  return std::nullopt;
}

std::optional<std::uint32_t> LinuxPlatform::RemovalPolicy(const std::string& instanceId) {
  const auto& nodes = impl_->Instances().nodes;
  const auto it = nodes.find(instanceId);
  if (it == nodes.end()) return std::nullopt;
  return it->second.removalPolicy;
}

std::optional<std::string> LinuxPlatform::Parent(const std::string& instanceId) {
  const auto& nodes = impl_->Instances().nodes;
  const auto it = nodes.find(instanceId);
  if (it == nodes.end()) return std::nullopt;
  return it->second.parent;
}

// Fails without ejecting when the ID is unknown or impl_->Live() is false.
EjectOutcome LinuxPlatform::RequestEject(const std::string& instanceId) {
  const auto& nodes = impl_->Instances().nodes;
  const auto it = nodes.find(instanceId);
  if (it == nodes.end() || !impl_->Live()) return EjectOutcome::kFailed;
  // Every disk at or below the device goes: its volumes are unmounted, then
  // the drive is powered off.
  const std::string& top = it->second.syspath;
  std::vector<EjectDisk> disks;
  for (const Disk& d : impl_->disks) {
    // The "/" suffix keeps "/usb1/1-1" from matching "/usb1/1-10".
    if (d.device.syspath != top && !d.device.syspath.starts_with(top + "/")) continue;
    EjectDisk e{d.device.devnode, {}};
    for (const Volume& v : impl_->volumes) {
      // A volume belongs to this disk when its disk index points at this very element of
      // impl_->disks, and only mounted volumes are listed.
      if (&impl_->disks[v.disk] == &d && v.mount) e.mountedNodes.push_back(v.device.devnode);
    }
    disks.push_back(std::move(e));
  }
  // A node with no disk beneath it fails without calling EjectThroughUdisks.
  if (disks.empty()) return EjectOutcome::kFailed;
  return EjectThroughUdisks(disks);
}

std::optional<std::string> LinuxPlatform::HcdDriverKeyName(Handle h) {
  const HandleTarget* t = impl_->Target(h);
  if (!t || t->kind != HandleTarget::Kind::kHostController) return std::nullopt;
  const HeldView held(*impl_->view);
  const auto hubs = RootHubs(*impl_->view);
  // The index is the hub's position in RootHubs order, as four digits, so the third root hub gives
  // "...\0002".
  for (std::size_t i = 0; i < hubs.size(); ++i) {
    if (hubs[i].device.syspath == t->syspath) {
      char index[24];
      std::snprintf(index, sizeof index, "%04zu", i);
      return kUsbClassKey + std::string(index);
    }
  }
  return std::nullopt;
}

std::optional<std::string> LinuxPlatform::RootHubName(Handle h) {
  const HandleTarget* t = impl_->Target(h);
  if (!t || t->kind != HandleTarget::Kind::kHostController) return std::nullopt;
  const auto device = impl_->view->FromSyspath(t->syspath);
  if (!device) return std::nullopt;
  const auto hub = ReadUsbDevice(*impl_->view, *device);
  if (!hub) return std::nullopt;
  return HubName(*hub);
}

std::optional<std::uint8_t> LinuxPlatform::HubPortCount(Handle h) {
  const auto hub = impl_->HubOf(h);
  if (!hub) return std::nullopt;
  return static_cast<std::uint8_t>(std::min(hub->ports, kMaxPorts));
}

std::optional<UsbNodeConnection> LinuxPlatform::NodeConnection(Handle h, std::uint32_t port) {
  const auto hub = impl_->HubOf(h);
  // Ports are numbered from 1 up to the hub's port count.
  if (!hub || port == 0 || port > hub->ports) return std::nullopt;
  UsbNodeConnection c;
  // An empty port returns the default connection with no device fields set.
  if (const auto device = PortDevice(*impl_->view, *hub, port)) {
    c.connectionStatus = kConnected;
    c.deviceIsHub = device->isHub;
    // Copies the first kSize bytes of the stored descriptors, the device descriptor.
    c.deviceDescriptor.assign(device->descriptors.begin(),
                              device->descriptors.begin() + usb_descriptor::device::kSize);
  }
  return c;
}

std::optional<std::string> LinuxPlatform::NodeConnectionName(Handle h, std::uint32_t port) {
  const auto hub = impl_->HubOf(h);
  if (!hub) return std::nullopt;
  const auto device = PortDevice(*impl_->view, *hub, port);
  // Only a hub on the port has a name; any other device gives nullopt.
  if (!device || !device->isHub) return std::nullopt;
  return HubName(*device);
}

std::optional<std::vector<std::uint8_t>> LinuxPlatform::DescriptorFromNode(Handle h,
                                                                           std::uint32_t port,
                                                                           std::uint16_t wValue,
                                                                           std::uint16_t wIndex,
                                                                           std::uint16_t wLength) {
  const auto hub = impl_->HubOf(h);
  if (!hub) return std::nullopt;
  const auto device = PortDevice(*impl_->view, *hub, port);
  if (!device) return std::nullopt;
  return PortDescriptor(*impl_->view, *device, wValue, wIndex, wLength);
}

std::optional<std::string> LinuxPlatform::RegistryString(const std::string& key,
                                                         const std::string& value) {
  // Controllers are read once and cached; later calls reuse them.
  if (!impl_->controllers) {
    const HeldView held(*impl_->view);
    impl_->controllers = ReadStorageControllers(*impl_->view, impl_->pciNames);
  }
  return ControllerRegistryValue(*impl_->controllers, key, value);
}

std::optional<std::string> LinuxPlatform::NativeOsName() {
  // Falls back to the second os-release location when the first cannot be read.
  auto release = ReadAll(impl_->Path("/etc/os-release"));
  if (!release) release = ReadAll(impl_->Path("/usr/lib/os-release"));
  return OsName(release ? PrettyName(*release) : std::nullopt,
                ReadLine(impl_->Path("/proc/sys/kernel/osrelease")));
}

std::optional<std::string> LinuxPlatform::DriveDatabaseText() {
  // The first path whose file fits within kDriveDatabaseMaxBytes wins; a missing or oversized
  // first file falls through to the second.
  for (const char* path : kDriveDatabasePaths) {
    if (auto text = ReadAtMost(impl_->Path(path), kDriveDatabaseMaxBytes)) return text;
  }
  return std::nullopt;
}

std::optional<std::tm> LinuxPlatform::LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm out{};
  // localtime_r fills the caller's struct instead of a shared static one.
  if (!::localtime_r(&now, &out)) return std::nullopt;
  return out;
}

}  // namespace zentrova::platform::linux_backend
