#pragma once
// The STORAGE_BUS_TYPE number of a block device, told from its place in
// the device tree.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::platform::linux_backend {

inline constexpr std::uint32_t kBusMmcSd = 12;
inline constexpr std::uint32_t kBusMmc = 13;
inline constexpr std::uint32_t kBusVirtual = 14;

// What the path of a block device shows.
struct DevicePath {
  std::string syspath;                          // "/sys/devices/pci0000:00/..."
  std::vector<std::string> ancestorSubsystems;  // nearest first
  std::optional<std::uint32_t> pciClass;        // of the nearest PCI ancestor (0x010601)
  std::string mmcType;                          // "SD" or "MMC" for memory cards
  bool cdrom = false;
};

std::uint32_t BusTypeOf(const DevicePath& path);

}  // namespace zentrova::platform::linux_backend
