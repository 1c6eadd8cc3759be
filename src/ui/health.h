#pragma once
// A drive's health: the verdict of the rules (health_rules.h) over what
// the scan read from it, the S.M.A.R.T. attributes of an ATA disk or the
// health log of an NVMe drive. A drive that gave neither has none.

#include <cstddef>
#include <optional>

#include "ata/ata_state.h"
#include "ui/app_state.h"
#include "ui/health_rules.h"

namespace zentrova::ui {

struct DriveHealth {
  Assessment assessment;
  // One of the two, pointing into the state.
  const ata::SmartRecord* ata = nullptr;
  const nvme::HealthLog* nvme = nullptr;
};

std::optional<DriveHealth> HealthOf(const AppState& state, std::size_t rowIndex);

}  // namespace zentrova::ui
