/*
 * Derives a drive's health verdict and prefers the NVMe record whenever the row has one. An NVMe
 * drive without a health log therefore has no health, even when an ATA record exists.
 */
#include "ui/health.h"

#include "ata/smart_reading.h"
#include "nvme/nvme_inspection.h"

namespace zentrova::ui {

std::optional<DriveHealth> HealthOf(const AppState& state, std::size_t rowIndex) {
  const core::Row& row = state.core.table.row(rowIndex);
  if (const nvme::NvmeDrive* drive = nvme::FindNvmeDrive(state.nvme, row, rowIndex)) {
    if (!drive->health) return std::nullopt;
    return DriveHealth{.assessment = Assess({.nvme = &*drive->health}), .nvme = &*drive->health};
  }
  if (const ata::SmartRecord* record = ata::FindSmartRecord(state.ata, row, rowIndex)) {
    return DriveHealth{.assessment = Assess({.attributes = record->attributes}), .ata = record};
  }
  return std::nullopt;
}

}  // namespace zentrova::ui
