#pragma once
// The device types the system gives a drive in its device number
// (STORAGE_DEVICE_NUMBER.DeviceType, the FILE_DEVICE_* numbers).

#include <cstdint>

namespace zentrova::platform::device_type {

inline constexpr std::uint32_t kCdrom = 0x02;
inline constexpr std::uint32_t kDisk = 0x07;
inline constexpr std::uint32_t kDvd = 0x33;

constexpr bool IsOptical(std::uint32_t deviceType) {
  return deviceType == kCdrom || deviceType == kDvd;
}

}  // namespace zentrova::platform::device_type
