/*
 * Classifies a table row by checks tried in a fixed order, where the first match decides. The
 * order is an NVMe record, then optical, then ATA evidence, then a known non-USB bus. Anything
 * left is a flash disk.
 */
#include "ui/drive_kind.h"

#include "ata/bridged_disk.h"
#include "nvme/nvme_inspection.h"
#include "platform/device_type.h"
#include "platform/storage_descriptor.h"
#include "ui/app_state.h"

namespace zentrova::ui {

namespace {

bool IsOptical(const core::Row& row, const core::RowDevice& device) {
  return platform::device_type::IsOptical(device.key.deviceType) ||
         row[core::DeviceClass] == "CDROM";
}

}  // namespace

DriveKind KindOfDrive(const AppState& state, std::size_t index) {
  const core::Row& row = state.core.table.row(index);
  const core::RowDevice& device = state.core.table.device(index);
  if (nvme::FindNvmeDrive(state.nvme, row, index)) return DriveKind::kNvme;
  if (IsOptical(row, device)) return DriveKind::kOptical;
  // Either a SATA generation or an SSD firmware counts as ATA evidence; the device's hardDisk flag
  // then separates rotating disks from SSDs.
  const bool ata = !row[core::SataGeneration].empty() || !row[core::SsdFirmware].empty();
  if (ata) return device.hardDisk ? DriveKind::kHardDisk : DriveKind::kSsd;
  if (device.known && device.busType != platform::storage_descriptor::kBusUsb) {
    return DriveKind::kDisk;
  }
  return DriveKind::kFlashDisk;
}

std::string_view KindName(DriveKind kind) {
  switch (kind) {
    case DriveKind::kNvme:
      return "nvme";
    case DriveKind::kOptical:
      return "optical";
    case DriveKind::kHardDisk:
      return "hard-disk";
    case DriveKind::kSsd:
      return "ssd";
    case DriveKind::kDisk:
      return "disk";
    case DriveKind::kFlashDisk:
      // kFlashDisk shares the final return, as would any value outside the listed ones.
      break;
  }
  return "flash-disk";
}

bool IsInEnclosure(const AppState& state, std::size_t index) {
  const core::Row& row = state.core.table.row(index);
  if (const nvme::NvmeDrive* drive = nvme::FindNvmeDrive(state.nvme, row, index)) {
    // An NVMe drive counts as enclosed only when it names a bridge; the ATA bridged-disk list is
    // not consulted for it.
    return !drive->bridge.empty();
  }
  return ata::FindBridgedDisk(state.ata, row, index) != nullptr;
}

}  // namespace zentrova::ui
