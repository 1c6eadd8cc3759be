/*
 * Picks a bus type number for a block device from the subsystems above it, its syspath and, on
 * libata paths, whether it is optical and what PCI class its controller has. The checks run in a
 * fixed order: USB, then NVMe, then libata, then memory cards, virtio and plain SCSI, with 0 when
 * none match.
 */
#include "platform/linux/bus_type.h"

#include <algorithm>
#include <cctype>

#include "platform/storage_descriptor.h"

namespace zentrova::platform::linux_backend {

namespace sd = storage_descriptor;

namespace {

constexpr std::uint32_t kPciClassIde = 0x0101;

bool Has(const DevicePath& path, const std::string& subsystem) {
  return std::find(path.ancestorSubsystems.begin(), path.ancestorSubsystems.end(), subsystem) !=
         path.ancestorSubsystems.end();
}

// libata puts an "ata<N>" port between the controller and the SCSI host.
bool ThroughLibata(const std::string& syspath) {
  std::size_t at = 0;
  while ((at = syspath.find("/ata", at)) != std::string::npos) {
    std::size_t end = at + 4;
    while (end < syspath.size() && std::isdigit(static_cast<unsigned char>(syspath[end]))) ++end;
    // "/ata" must be followed by at least one digit and then a slash or the end, so
    // ".../ata1/host0" counts while "/atapi" or "/ata/" does not.
    if (end > at + 4 && (end == syspath.size() || syspath[end] == '/')) return true;
    at = end;
  }
  return false;
}

}  // namespace

std::uint32_t BusTypeOf(const DevicePath& path) {
  if (Has(path, "usb")) return sd::kBusUsb;
  if (Has(path, "nvme")) return sd::kBusNvme;
  if (ThroughLibata(path.syspath)) {
    if (path.cdrom) return sd::kBusAtapi;
    // The class code holds three bytes; shifting off the programming-interface byte leaves class
    // and subclass, so 0x010185 gives 0x0101 (IDE) and 0x010601 gives 0x0106 (SATA).
    const bool ideController = path.pciClass && (*path.pciClass >> 8) == kPciClassIde;
    return ideController ? sd::kBusAta : sd::kBusSata;
  }
  if (Has(path, "mmc")) return path.mmcType == "MMC" ? kBusMmc : kBusMmcSd;
  if (Has(path, "virtio")) return kBusVirtual;
  if (Has(path, "scsi")) return sd::kBusScsi;
  return 0;  // BusTypeUnknown
}

}  // namespace zentrova::platform::linux_backend
