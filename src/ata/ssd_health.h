#pragma once
// Health readings and SSD controller commands of a solid-state disk: the
// S.M.A.R.T. data read by the SATA generation's layout, then the SandForce
// and Marvell chip-model command pairs (Marvell wins when both answer).
// Every command keeps the ATA request of the IDENTIFY and changes only its
// flags, task file (and once the transfer length).

#include "ata/ata_command.h"
#include "ata/ata_state.h"
#include "core/core_state.h"

namespace zentrova::ata {

// Ends with READ SMART THRESHOLDS when READ SMART DATA answered, and
// records the disk's attributes (smart_reading.h).
void ReadSsdHealth(core::CoreState& state, AtaState& ata, AtaCommands& commands);

// The health readings of a READ SMART DATA answer into the row: the
// temperature field, then the layout of the SATA generation.
void RecordHealthReadings(core::Row& row, const AtaState& ata, std::span<const std::uint8_t> smart);

}  // namespace zentrova::ata
