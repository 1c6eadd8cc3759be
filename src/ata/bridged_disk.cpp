#include "ata/bridged_disk.h"

#include "ata/ata_inspection.h"
#include "ata/identify_data.h"
#include "ata/sat_commands.h"
#include "ata/ssd_health.h"
#include "ata/task_files.h"
#include "core/text.h"

namespace zentrova::ata {

namespace {

constexpr char kIdentifyHeading[] = "Exec SAT CMD for %c:(GET NAME/SN/FW)\r\n";
constexpr char kSmartHeading[] =
    "\r\n\r\nExec SAT CMD for %c:(GET Temperature/POWERS/BADBLOCK)\r\n";

void ReadHealth(core::Row& row, const AtaState& ata, SatCommands& commands) {
  if (!commands.ReadSector(kSmartReadData, kSmartHeading)) return;
  RecordHealthReadings(row, ata, commands.Sector());
}

}  // namespace

bool InspectBridgedDisk(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                        core::DriveScan& drive, std::string bridge) {
  const std::size_t index = state.table.currentIndex();
  ata.bridgedDisks.erase(index);
  if (IsOpticalDrive(drive, state.table.current())) return false;
  state.DebugCommandLog(core::Format("SATA behind a USB bridge for %c:\r\n", drive.letter));
  SatCommands commands(state, drive.transport, drive.letter);
  if (!commands.ReadSector(kIdentifyDevice, kIdentifyHeading)) return false;
  if (!IsIdentifyAnswer(commands.Sector())) return false;

  core::Row& row = state.table.current();
  // The disk's own identity replaces what the USB device said.
  row[core::SerialNumber].clear();
  const bool solidState = RecordIdentify(state, ata, clock, commands.Sector());
  ata.bridgedDisks[index] = BridgedDisk{.letter = drive.letter,
                                        .bridge = std::move(bridge),
                                        .model = row[core::FriendlyName],
                                        .serial = row[core::SerialNumber],
                                        .firmware = row[core::SsdFirmware],
                                        .solidState = solidState};
  if (solidState) ReadHealth(row, ata, commands);
  return true;
}

const BridgedDisk* FindBridgedDisk(const AtaState& ata, const core::Row& row,
                                   std::size_t rowIndex) {
  const auto it = ata.bridgedDisks.find(rowIndex);
  if (it == ata.bridgedDisks.end()) return nullptr;
  const BridgedDisk& disk = it->second;
  const bool same = !row[core::DriveLetter].empty() && row[core::DriveLetter][0] == disk.letter &&
                    row[core::SerialNumber] == disk.serial &&
                    row[core::SsdFirmware] == disk.firmware;
  return same ? &disk : nullptr;
}

}  // namespace zentrova::ata
