#pragma once
// Device-change notifications as the dialog logic expects them: volume
// arrival and removal with the unit mask of their letters, and removal of
// device interfaces. A backend that follows hot-plug implements
// DeviceNotifier.

#include <cstdint>
#include <string>
#include <vector>

namespace zentrova::platform {

inline constexpr std::uint32_t kDeviceArrival = 0x8000;
inline constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDeviceTypeVolume = 2;
inline constexpr std::uint32_t kDeviceTypeInterface = 5;

struct DeviceNotification {
  std::uint32_t event = 0;       // kDeviceArrival or kDeviceRemoveComplete
  std::uint32_t deviceType = 0;  // kDeviceTypeVolume or kDeviceTypeInterface
  std::uint32_t unitMask = 0;    // volumes: bit 0 for A, bit 1 for B, ...
  std::uint32_t flags = 0;
  std::string interfacePath;  // interfaces: the device path
};

class DeviceNotifier {
 public:
  virtual ~DeviceNotifier() = default;
  // Waits up to `timeoutMs` for device changes and returns the
  // notifications they cause, or nothing when none came.
  virtual std::vector<DeviceNotification> Wait(int timeoutMs) = 0;
};

}  // namespace zentrova::platform
