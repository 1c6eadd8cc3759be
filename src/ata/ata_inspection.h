#pragma once
// ATA identification of a drive on an ATA or SATA bus: IDENTIFY DEVICE,
// the feature list and SATA generation, the disk's model, serial number and
// firmware, and the rotation test. A solid-state disk goes on to the
// health readings; any other disk is marked as a hard disk in the row's
// device facts.
//
// A CD or DVD drive (an ATAPI device, which aborts IDENTIFY DEVICE) gets no
// command and keeps its row as the association left it. A command the
// device aborts is a failure: an aborted IDENTIFY leaves the row, an
// aborted READ SMART DATA the health readings, as they were.
//
// The caller runs the association (without the serial number step) first.
// Fields written into the current row: 1 and 2 (emptied; "0000" once
// IDENTIFY answered), 36 SATA generation, 44 features, 8 (emptied), 35
// firmware, 7 model, 3 serial number.

#include <cstdint>
#include <span>

#include "ata/ata_state.h"
#include "core/core_state.h"
#include "core/scan_driver.h"
#include "platform/platform.h"

namespace zentrova::ata {

void InspectAtaDisk(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                    core::DriveScan& drive);

// True for a CD or DVD drive: an ATAPI device, which aborts IDENTIFY
// DEVICE; the packet commands that would name it are not the disk
// inspection's. The system's device type tells it, or the device class the
// association read.
bool IsOpticalDrive(const core::DriveScan& drive, const core::Row& row);

// Writes what an IDENTIFY DEVICE answer says into the state and the
// current row (fields 36, 44, 35, 7 and 3 appended to) and marks a hard
// disk in the row's device facts. True for a solid-state disk, after
// posting its model and serial number to the status log.
bool RecordIdentify(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                    std::span<const std::uint8_t> identify);

}  // namespace zentrova::ata
