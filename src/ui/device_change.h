#pragma once
// How the dialog follows the system's device notifications: a volume that
// arrives starts a full refresh and shows its report; a volume that leaves
// drops its rows without a scan; any other departed device starts a full
// refresh. Media and network volumes are ignored.

#include <cstdint>
#include <string>

#include "ui/services.h"

namespace zentrova::ui {

inline constexpr std::uint32_t kDeviceArrival = 0x8000;
inline constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDeviceTypeVolume = 2;

// One device notification: the event code and the broadcast header.
struct DeviceChange {
  std::uint32_t eventCode = 0;
  std::uint32_t deviceType = 0;
  std::uint32_t unitMask = 0;  // volumes: bit 0 = drive A
  std::uint32_t flags = 0;     // volumes: media and network flags
  bool operator==(const DeviceChange&) const = default;
};

// The drive letter of a volume notification: the lowest set bit of bits
// 0 to 25; the character after "Z" when none is set.
char UnitMaskLetter(std::uint32_t unitMask);

// "[USB] E:\ Updated list of devices!"
std::string DeviceMessageText(char letter);

void HandleDeviceChange(const Services& s, const DeviceChange& change);

}  // namespace zentrova::ui
