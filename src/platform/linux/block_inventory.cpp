/*
 * Builds the list of disks and their partitions from the device view. ReadDisks enumerates the
 * "block" subsystem and reads each non-virtual whole disk with ReadDisk, which fills in sizes,
 * ancestors, media kind, vendor texts and bus type. It then attaches each partition to the disk
 * that is its parent and orders the partitions by number. NumberAttribute and HexAttribute parse
 * text attributes into numbers and return nothing when the text is missing or not entirely a
 * number.
 */
#include "platform/linux/block_inventory.h"

#include <algorithm>
#include <charconv>

#include "platform/linux/bus_type.h"

namespace zentrova::platform::linux_backend {

namespace {

// The SCSI peripheral device type that identifies an optical drive.
constexpr std::uint32_t kScsiTypeCdrom = 5;     // peripheral device type of an optical drive
// Two 512-byte sectors; a partition of at most this size is treated as an extended-partition
// container, not a volume.
constexpr std::uint64_t kContainerSectors = 2;  // an extended partition shows 1 KB

template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base) {
  // Accepts an optional "0x" prefix for hex, so "0x010802" parses as 0x10802.
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be consumed, so "12abc" or an empty text gives nothing rather than a
  // partial number.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string> AncestorSubsystems(DeviceView& view, const SysDevice& device) {
  std::vector<std::string> out;
  // Nearest parent first, up to the root of the tree.
  for (auto at = view.Parent(device); at; at = view.Parent(*at)) out.push_back(at->subsystem);
  return out;
}

void ReadTexts(DeviceView& view, Disk& disk) {
  // SCSI attributes win when a SCSI device is above the disk; NVMe model and firmware are read
  // only otherwise.
  if (disk.scsiDevice) {
    disk.vendor = view.Attribute(*disk.scsiDevice, "vendor");
    disk.model = view.Attribute(*disk.scsiDevice, "model");
    disk.revision = view.Attribute(*disk.scsiDevice, "rev");
    return;
  }
  if (auto nvme = view.Ancestor(disk.device, "nvme")) {
    disk.model = view.Attribute(*nvme, "model");
    disk.revision = view.Attribute(*nvme, "firmware_rev");
  }
}

bool IsCdrom(DeviceView& view, const Disk& disk) {
  if (disk.scsiDevice) {
    // A readable type attribute decides on its own. The "sr" name prefix is used only when that
    // attribute is absent or unparsable.
    if (auto type = NumberAttribute(view, *disk.scsiDevice, "type")) return *type == kScsiTypeCdrom;
  }
  return disk.device.sysname.starts_with("sr");
}

Disk ReadDisk(DeviceView& view, const SysDevice& device) {
  Disk disk;
  disk.device = device;
  disk.removable = NumberAttribute(view, device, "removable").value_or(0) != 0;
  // The size attribute counts kSysfsSectorBytes units whatever the logical block size. A missing
  // size gives 0.
  disk.sizeBytes = NumberAttribute(view, device, "size").value_or(0) * kSysfsSectorBytes;
  const auto blockSize = NumberAttribute(view, device, "queue/logical_block_size");
  // A missing or zero block size keeps the Disk default.
  if (blockSize && *blockSize > 0) disk.logicalBlockSize = static_cast<std::uint32_t>(*blockSize);
  disk.scsiDevice = view.Ancestor(device, "scsi", "scsi_device");
  disk.usbInterface = view.Ancestor(device, "usb", "usb_interface");
  disk.usbDevice = view.Ancestor(device, "usb", "usb_device");
  disk.pciDevice = view.Ancestor(device, "pci");
  disk.kind = IsCdrom(view, disk) ? MediaKind::kCdrom : MediaKind::kDisk;
  ReadTexts(view, disk);

  DevicePath path{.syspath = device.syspath,
                  .ancestorSubsystems = AncestorSubsystems(view, device),
                  .cdrom = disk.kind == MediaKind::kCdrom};
  // The PCI class and MMC card type feed BusTypeOf alongside the ancestor subsystems.
  if (disk.pciDevice) path.pciClass = HexAttribute(view, *disk.pciDevice, "class");
  if (auto card = view.Ancestor(device, "mmc"))
    path.mmcType = view.Attribute(*card, "type").value_or("");
  disk.busType = BusTypeOf(path);
  return disk;
}

std::optional<Partition> ReadPartition(DeviceView& view, const SysDevice& device) {
  Partition p;
  p.device = device;
  p.number = static_cast<std::uint32_t>(NumberAttribute(view, device, "partition").value_or(0));
  p.startSector = NumberAttribute(view, device, "start").value_or(0);
  p.sectorCount = NumberAttribute(view, device, "size").value_or(0);
  // The container of logical partitions is no volume.
  if (p.number == 0 || p.sectorCount <= kContainerSectors) return std::nullopt;
  return p;
}

}  // namespace

// Prefix match on the kernel name: "loop0", "ram1" and "zram0" all count.
bool IsVirtualMemoryDisk(const std::string& sysname) {
  return sysname.starts_with("loop") || sysname.starts_with("ram") || sysname.starts_with("zram");
}

std::optional<std::uint64_t> NumberAttribute(DeviceView& view, const SysDevice& device,
                                             const std::string& name) {
  const auto text = view.Attribute(device, name);
  if (!text) return std::nullopt;
  return ParseNumber<std::uint64_t>(*text, 10);
}

std::optional<std::uint32_t> HexAttribute(DeviceView& view, const SysDevice& device,
                                          const std::string& name) {
  const auto text = view.Attribute(device, name);
  if (!text) return std::nullopt;
  return ParseNumber<std::uint32_t>(*text, 16);
}

std::vector<Disk> ReadDisks(DeviceView& view) {
  const std::vector<SysDevice> block = view.Enumerate("block");
  std::vector<Disk> disks;
  for (const SysDevice& d : block) {
    // Disks are collected in a first pass, so the second pass finds a partition's parent whatever
    // order the enumeration returns.
    if (d.devtype == "disk" && !IsVirtualMemoryDisk(d.sysname)) disks.push_back(ReadDisk(view, d));
  }
  for (const SysDevice& d : block) {
    if (d.devtype != "partition") continue;
    const auto parent = view.Parent(d);
    if (!parent) continue;
    auto disk = std::find_if(disks.begin(), disks.end(),
                             [&](const Disk& k) { return k.device.syspath == parent->syspath; });
    // Partitions of skipped virtual disks, or without a parent, are dropped.
    if (disk == disks.end()) continue;
    if (auto p = ReadPartition(view, d)) disk->partitions.push_back(*p);
  }
  for (Disk& disk : disks) {
    // Sorted by partition number, so partition order follows the numbering, not the enumeration.
    std::sort(disk.partitions.begin(), disk.partitions.end(),
              [](const Partition& a, const Partition& b) { return a.number < b.number; });
  }
  return disks;
}

}  // namespace zentrova::platform::linux_backend
