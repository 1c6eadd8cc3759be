#pragma once
// ATA commands wrapped in SCSI ATA PASS-THROUGH (16) (platform/sat_cdb.h)
// and sent on the drive's SCSI transport: the way to a SATA disk behind a
// USB bridge, which does not take the ATA pass-through request. The disk's
// status comes back in sense data (platform/sat_status_return.h). Each
// command follows the
// inspection pattern of AtaCommands (heading before, 512-byte dump after
// when the ATA category is dumped).

#include <cstdint>
#include <span>
#include <string_view>

#include "ata/ata_command.h"
#include "core/core_state.h"
#include "core/transport.h"

namespace zentrova::ata {

// Time-out of each command. IDENTIFY DEVICE and READ SMART DATA may wait
// while a hard disk in standby spins up, which takes a 3.5-inch disk up to
// about 10 seconds; a bridge that never answers costs this once, since the
// first failure ends the inspection.
inline constexpr std::uint32_t kSatTimeoutSeconds = 10;

// The device register as sent through a bridge: a bridge holds one disk,
// in the device-0 position, so the device-select bit of a legacy task file
// (B0 for the SMART commands) is cleared; the other bits go as they are.
inline constexpr std::uint8_t kDeviceSelectBit = 0x10;

class SatCommands {
 public:
  SatCommands(core::CoreState& state, core::Transport& transport, char letter)
      : state_(state), transport_(transport), letter_(letter) {}

  // Sends a one-sector PIO data-in command (sector count 1, device select
  // cleared; the other registers as given) with CK_COND. True when the
  // request succeeded and the disk completed the command: a good SCSI
  // status, or a check condition that reports no error and whose returned
  // ATA status shows neither an error nor a fault, with the whole sector
  // transferred; the answer is then Sector(). A command the disk aborted
  // is a failure, whatever the buffer holds.
  bool ReadSector(const TaskFile& taskFile, std::string_view heading);

  std::span<const std::uint8_t> Sector() const {
    return std::span<const std::uint8_t>(transport_.buffer()).first(kSectorBytes);
  }

 private:
  core::CoreState& state_;
  core::Transport& transport_;
  char letter_;
};

}  // namespace zentrova::ata
