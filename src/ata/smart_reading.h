#pragma once
// READ SMART DATA and READ SMART THRESHOLDS of an ATA disk, hard or
// solid-state, on a SATA port or behind a USB bridge. What the disk
// answered is kept in the ATA state by the row of its letter, with the
// identity it belongs to. Thresholds that the disk does not give leave
// the attributes without them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ata/ata_command.h"
#include "ata/ata_state.h"
#include "ata/sat_commands.h"
#include "core/core_state.h"

namespace zentrova::ata {

using SmartSector = std::array<std::uint8_t, kSectorBytes>;

// IDENTIFY DEVICE word 82 bit 0: the disk has the S.M.A.R.T. feature set.
bool SupportsSmart(std::span<const std::uint8_t> identify);

// The answer of one data-in SMART command, copied out of the buffer.
std::optional<SmartSector> ReadSmartSector(AtaCommands& commands, const TaskFile& taskFile,
                                           std::string_view heading);
std::optional<SmartSector> ReadSmartSector(SatCommands& commands, const TaskFile& taskFile,
                                           std::string_view heading);

// Sends READ SMART THRESHOLDS (and READ SMART DATA first when `data` is
// not given) and records what came back for the current row.
void ReadSmart(core::CoreState& state, AtaState& ata, AtaCommands& commands,
               std::optional<SmartSector> data);
void ReadSmart(core::CoreState& state, AtaState& ata, SatCommands& commands,
               std::optional<SmartSector> data);

// The recorded attributes of a row, when they still stand for the row's
// disk.
const SmartRecord* FindSmartRecord(const AtaState& ata, const core::Row& row, std::size_t rowIndex);

}  // namespace zentrova::ata
