#pragma once
// ATA identification of a drive on an ATA or SATA bus: IDENTIFY DEVICE,
// the feature list and SATA generation, and the rotation test. A
// solid-state disk gets its model, serial number and firmware and goes on
// to the health readings; any other disk is flagged as inspected so that
// its letters are not inspected again.
//
// The caller runs the association (without the serial number step) first.
// Fields written into the current row: 1 and 2 (emptied; "0000" for a
// solid-state disk), 36 SATA generation, 44 features; for a solid-state
// disk also 8 (emptied), 35 firmware, 7 model, 3 serial number.

#include "ata/ata_state.h"
#include "core/core_state.h"
#include "core/scan_driver.h"
#include "platform/platform.h"

namespace zentrova::ata {

void InspectAtaDisk(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                    core::DriveScan& drive);

}  // namespace zentrova::ata
