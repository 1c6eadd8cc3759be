#pragma once
// The disks and partitions of the block layer as the device tree shows
// them: sizes, removable flag, inquiry texts, bus type, and the USB and PCI
// devices that a disk hangs from.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/device_view.h"

namespace zentrova::platform::linux_backend {

inline constexpr std::uint64_t kSysfsSectorBytes = 512;  // unit of "size" and "start"

struct Partition {
  SysDevice device;
  std::uint32_t number = 0;
  std::uint64_t startSector = 0;  // in kSysfsSectorBytes
  std::uint64_t sectorCount = 0;  // in kSysfsSectorBytes
};

enum class MediaKind { kDisk, kCdrom };

struct Disk {
  SysDevice device;
  MediaKind kind = MediaKind::kDisk;
  bool removable = false;
  std::uint64_t sizeBytes = 0;
  std::uint32_t logicalBlockSize = 512;
  std::uint32_t busType = 0;
  // The inquiry texts exactly as the device reports them (padding kept).
  std::optional<std::string> vendor, model, revision;
  std::optional<SysDevice> scsiDevice;    // "0:0:0:0": LUN and inquiry texts
  std::optional<SysDevice> usbInterface;  // the mass-storage interface
  std::optional<SysDevice> usbDevice;     // the USB device of that interface
  std::optional<SysDevice> pciDevice;     // the nearest PCI device (controller)
  std::vector<Partition> partitions;      // in partition-number order
};

// Loop, RAM and compressed-RAM devices hold no storage device.
bool IsVirtualMemoryDisk(const std::string& sysname);

// Every disk of the block layer in enumeration order, with its partitions.
std::vector<Disk> ReadDisks(DeviceView& view);

// A decimal attribute, or nothing when absent or not a number.
std::optional<std::uint64_t> NumberAttribute(DeviceView& view, const SysDevice& device,
                                             const std::string& name);
// A hexadecimal attribute ("0x8086", "09"), or nothing.
std::optional<std::uint32_t> HexAttribute(DeviceView& view, const SysDevice& device,
                                          const std::string& name);

}  // namespace zentrova::platform::linux_backend
