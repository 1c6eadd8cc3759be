/*
 * Turns udev block and USB events into volume and interface notifications. A Socket owns the
 * libudev monitor, and Wait blocks on it. After a burst of events, Wait lists the platform's drive
 * strings and its disk and CD-ROM interfaces again. It then reports what Differences finds against
 * the listing kept from the constructor or the previous Wait, and keeps the new listing.
 */
#include "platform/linux/hotplug_monitor.h"

#include <libudev.h>
#include <poll.h>

#include <algorithm>
#include <set>

namespace zentrova::platform::linux_backend {

namespace {

// Events come in bursts (a disk, then its partitions); the listing waits
// until the burst is over.
constexpr int kSettleMs = 300;

std::uint32_t UnitBit(const std::string& drive) {
  // The first character picks the bit, so "E:\" gives 1 << 4; an empty string or one that does not
  // start with an uppercase letter gives 0.
  const char letter = drive.empty() ? 0 : drive[0];
  if (letter < 'A' || letter > 'Z') return 0;
  return 1u << (letter - 'A');
}

std::vector<std::string> Missing(const std::vector<std::string>& from,
                                 const std::vector<std::string>& in) {
  const std::set<std::string> present(in.begin(), in.end());
  std::vector<std::string> out;
  for (const std::string& s : from) {
    // Every entry of `from` that is absent from `in` is reported, duplicates included.
    if (!present.contains(s)) out.push_back(s);
  }
  return out;
}

std::vector<std::string> AllInterfaces(LinuxPlatform& platform) {
  // Disk and CD-ROM interfaces are joined into one list, so a change in either class shows up as
  // an interface notification.
  std::vector<std::string> out = platform.PresentInterfaces(InterfaceClass::kDisk);
  const auto cdroms = platform.PresentInterfaces(InterfaceClass::kCdrom);
  out.insert(out.end(), cdroms.begin(), cdroms.end());
  return out;
}

}  // namespace

std::vector<DeviceNotification> Differences(const std::vector<std::string>& drivesBefore,
                                            const std::vector<std::string>& drivesAfter,
                                            const std::vector<std::string>& interfacesBefore,
                                            const std::vector<std::string>& interfacesAfter) {
  std::vector<DeviceNotification> out;
  // Volume removals come first, then interface removals, then volume arrivals; interfaces produce
  // only removal notifications here.
  for (const std::string& gone : Missing(drivesBefore, drivesAfter)) {
    out.push_back({kDeviceRemoveComplete, kDeviceTypeVolume, UnitBit(gone), 0, {}});
  }
  for (const std::string& gone : Missing(interfacesBefore, interfacesAfter)) {
    out.push_back({kDeviceRemoveComplete, kDeviceTypeInterface, 0, 0, gone});
  }
  for (const std::string& added : Missing(drivesAfter, drivesBefore)) {
    out.push_back({kDeviceArrival, kDeviceTypeVolume, UnitBit(added), 0, {}});
  }
  return out;
}

struct HotplugMonitor::Socket {
  // The context is created in the member initializer. If it or any later step fails, the monitor
  // stays null and Active reports false.
  udev* context = udev_new();
  udev_monitor* monitor = nullptr;

  Socket() {
    if (!context) return;
    monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor) return;
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", nullptr);
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device");
    // A monitor that cannot receive is released, so that Receive and Active treat it as absent.
    if (udev_monitor_enable_receiving(monitor) < 0) {
      udev_monitor_unref(monitor);
      monitor = nullptr;
    }
  }
  ~Socket() {
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // True when at least one event came within the time-out; drains the
  // burst that follows it.
  bool Receive(int timeoutMs) {
    if (!monitor) return false;
    bool any = false;
    // The first poll waits for the caller's time-out and each later one for kSettleMs, so the loop
    // ends only after 300 ms pass with no new event. With events at 0 and 200 ms, the wait ends at
    // about 500 ms.
    for (int wait = timeoutMs;; wait = kSettleMs) {
      pollfd p{udev_monitor_get_fd(monitor), POLLIN, 0};
      // A poll error also ends the wait, returning whether any event was read before it.
      if (::poll(&p, 1, wait) <= 0) return any;
      // Received devices are only drained and dropped; what changed is learned afterwards by
      // listing again.
      while (udev_device* d = udev_monitor_receive_device(monitor)) {
        udev_device_unref(d);
        any = true;
      }
    }
  }
};

HotplugMonitor::HotplugMonitor(LinuxPlatform& platform)
    : platform_(platform),
      socket_(std::make_unique<Socket>()),
      drives_(platform.LogicalDriveStrings()),
      interfaces_(AllInterfaces(platform)) {}

HotplugMonitor::~HotplugMonitor() = default;

bool HotplugMonitor::Active() const { return socket_->monitor != nullptr; }

std::vector<DeviceNotification> HotplugMonitor::Wait(int timeoutMs) {
  // When no event arrives within the time-out, the call returns nothing and the stored listing is
  // kept.
  if (!socket_->Receive(timeoutMs)) return {};
  std::vector<std::string> drives = platform_.LogicalDriveStrings();
  std::vector<std::string> interfaces = AllInterfaces(platform_);
  // The stored listing is replaced only after the comparison, so the next Wait compares against
  // this one.
  auto notifications = Differences(drives_, drives, interfaces_, interfaces);
  drives_ = std::move(drives);
  interfaces_ = std::move(interfaces);
  return notifications;
}

}  // namespace zentrova::platform::linux_backend
