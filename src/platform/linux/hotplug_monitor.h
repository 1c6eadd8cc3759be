#pragma once
// Hot-plug: a libudev monitor of block and USB events. After each burst of
// events the backend lists its volumes and interfaces again and the
// difference becomes the notifications.

#include <memory>
#include <string>
#include <vector>

#include "platform/device_notifications.h"
#include "platform/linux/linux_platform.h"

namespace zentrova::platform::linux_backend {

// What changed between two listings: drive strings ("E:\") and interface
// paths. Arrivals of volumes come as one notification per letter, after
// the removals.
std::vector<DeviceNotification> Differences(const std::vector<std::string>& drivesBefore,
                                            const std::vector<std::string>& drivesAfter,
                                            const std::vector<std::string>& interfacesBefore,
                                            const std::vector<std::string>& interfacesAfter);

class HotplugMonitor final : public DeviceNotifier {
 public:
  // Follows the platform's own letters; the platform must outlive it.
  explicit HotplugMonitor(LinuxPlatform& platform);
  ~HotplugMonitor() override;
  HotplugMonitor(const HotplugMonitor&) = delete;
  HotplugMonitor& operator=(const HotplugMonitor&) = delete;

  // False when the kernel's event socket could not be opened.
  bool Active() const;
  std::vector<DeviceNotification> Wait(int timeoutMs) override;

 private:
  struct Socket;
  LinuxPlatform& platform_;
  std::unique_ptr<Socket> socket_;
  std::vector<std::string> drives_;
  std::vector<std::string> interfaces_;
};

}  // namespace zentrova::platform::linux_backend
