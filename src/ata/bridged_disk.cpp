/*
 * Inspects a SATA disk through its USB bridge. SAT commands send IDENTIFY DEVICE, the answer is
 * checked, and RecordIdentify fills the row. The result is kept in the state's bridgedDisks under
 * the row index. A solid-state disk then has its health sector read, and that sector is handed to
 * ReadSmart. FindBridgedDisk later gives back the record only while the row still shows the same
 * letter, serial number and firmware.
 */
#include "ata/bridged_disk.h"

#include "ata/ata_inspection.h"
#include "ata/identify_data.h"
#include "ata/sat_commands.h"
#include "ata/smart_reading.h"
#include "ata/ssd_health.h"
#include "ata/task_files.h"
#include "core/text.h"

namespace zentrova::ata {

namespace {

constexpr char kIdentifyHeading[] = "Exec SAT CMD for %c:(GET NAME/SN/FW)\r\n";
constexpr char kSmartHeading[] =
    "\r\n\r\nExec SAT CMD for %c:(GET Temperature/POWERS/BADBLOCK)\r\n";

std::optional<SmartSector> ReadHealth(core::Row& row, const AtaState& ata, SatCommands& commands) {
  // The row gets the health readings only when the sector was read; the sector is returned so
  // ReadSmart can reuse it.
  auto data = ReadSmartSector(commands, kSmartReadData, kSmartHeading);
  if (data) RecordHealthReadings(row, ata, *data);
  return data;
}

}  // namespace

bool InspectBridgedDisk(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                        core::DriveScan& drive, std::string bridge) {
  const std::size_t index = state.table.currentIndex();
  // Both records go before any check, so a drive that no longer answers keeps nothing from an
  // earlier scan.
  ata.bridgedDisks.erase(index);
  ata.smart.erase(index);
  if (IsOpticalDrive(drive, state.table.current())) return false;
  state.DebugCommandLog(core::Format("SATA behind a USB bridge for %c:\r\n", drive.letter));
  SatCommands commands(state, drive.transport, drive.letter);
  if (!commands.ReadSector(kIdentifyDevice, kIdentifyHeading)) return false;
  // A bridge can report success with a buffer that is not an IDENTIFY block, so the answer itself
  // is checked before the row is touched.
  if (!IsIdentifyAnswer(commands.Sector())) return false;

  core::Row& row = state.table.current();
  // The disk's own identity replaces what the USB device said.
  row[core::SerialNumber].clear();
  const bool smart = SupportsSmart(commands.Sector());
  const bool solidState = RecordIdentify(state, ata, clock, commands.Sector());
  // The identity is copied after RecordIdentify, so it holds the disk's trimmed text, not the USB
  // device's.
  ata.bridgedDisks[index] = BridgedDisk{.letter = drive.letter,
                                        .bridge = std::move(bridge),
                                        .model = row[core::FriendlyName],
                                        .serial = row[core::SerialNumber],
                                        .firmware = row[core::SsdFirmware],
                                        .solidState = solidState};
  if (solidState) {
    // A solid-state disk reads S.M.A.R.T. only when its health sector came back. A hard disk reads
    // it only when IDENTIFY reports support for it.
    if (auto data = ReadHealth(row, ata, commands)) ReadSmart(state, ata, commands, data);
  } else if (smart) {
    ReadSmart(state, ata, commands, std::nullopt);
  }
  // True even when the health or S.M.A.R.T. commands failed: the disk did answer IDENTIFY.
  return true;
}

const BridgedDisk* FindBridgedDisk(const AtaState& ata, const core::Row& row,
                                   std::size_t rowIndex) {
  const auto it = ata.bridgedDisks.find(rowIndex);
  if (it == ata.bridgedDisks.end()) return nullptr;
  const BridgedDisk& disk = it->second;
  // A record whose serial number or firmware no longer matches the row, because another disk now
  // holds the letter, is not returned.
  const bool same = !row[core::DriveLetter].empty() && row[core::DriveLetter][0] == disk.letter &&
                    row[core::SerialNumber] == disk.serial &&
                    row[core::SsdFirmware] == disk.firmware;
  return same ? &disk : nullptr;
}

}  // namespace zentrova::ata
