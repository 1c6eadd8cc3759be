#pragma once
// A SATA disk behind a USB bridge, reached through SCSI ATA PASS-THROUGH
// (16) on the drive's SCSI transport: IDENTIFY DEVICE, and for a
// solid-state disk READ SMART DATA, decoded as for a disk on a SATA port.
// The row gets the disk's model (7), serial number (3), firmware (35),
// SATA generation (36), features (44) and, for a solid-state disk, the
// health readings; the USB VID and PID texts stay, they name the bridge.
//
// A bridge that answers nothing or garbage costs one command: the first
// failure, command the disk aborted (the status the bridge returns on
// CK_COND, or a check condition that reports an error) or answer that is
// not an IDENTIFY block ends the inspection and leaves the row as it was.
// A CD or DVD drive in a USB enclosure gets no command. The chip-model vendor commands
// of the SATA path (data-out to vendor logs) are not sent through a bridge.

#include <cstddef>
#include <string>

#include "ata/ata_state.h"
#include "core/core_state.h"
#include "core/scan_driver.h"
#include "platform/platform.h"

namespace zentrova::ata {

// True when a SATA disk answered; it is then recorded in the state.
bool InspectBridgedDisk(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                        core::DriveScan& drive, std::string bridge);

// The recorded disk of a row, when it still stands for the row's drive.
const BridgedDisk* FindBridgedDisk(const AtaState& ata, const core::Row& row, std::size_t rowIndex);

}  // namespace zentrova::ata
