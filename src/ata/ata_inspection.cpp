/*
 * Runs ATA identification for the current drive row. InspectAtaDisk sends IDENTIFY DEVICE, and
 * RecordIdentify turns the answer into the row fields and the state's working values.
 * ReadDiskIdentity copies the model, serial number and firmware text. A solid-state disk then goes
 * on to the health readings. A hard disk goes on to READ SMART only when the answer reports
 * support for it. RecordIdentify is shared with the bridged-disk path, which passes the sector it
 * read through the bridge.
 */
#include "ata/ata_inspection.h"

#include "ata/ata_command.h"
#include "ata/identify_capacity.h"
#include "ata/identify_data.h"
#include "ata/smart_reading.h"
#include "ata/ssd_health.h"
#include "ata/task_files.h"
#include "core/row_device.h"
#include "core/text.h"
#include "platform/device_type.h"

namespace zentrova::ata {

namespace {

namespace ab = platform::ata_block;
namespace id = identify;

void Post(core::CoreState& state, platform::SystemInfo& clock, const core::Row& row,
          std::string_view what, const std::string& value) {
  core::PostStatusMessage(
      state.statusLog, clock,
      "On " + row[core::DriveLetter] + ":\\ found SSD " + std::string(what) + "-> " + value);
}

// Model, serial number and firmware revision from the IDENTIFY answer.
void ReadDiskIdentity(core::Row& row, Bytes identify) {
  // Only the model field is emptied first; firmware and serial number are appended to whatever the
  // row already holds, then trimmed.
  AppendAtaString(row[core::SsdFirmware], identify, id::kFirmwareFirst, id::kFirmwareLast);
  row[core::SsdFirmware] = core::Trim(row[core::SsdFirmware]);
  row[core::FriendlyName].clear();
  AppendAtaString(row[core::FriendlyName], identify, id::kModelFirst, id::kModelLast);
  row[core::FriendlyName] = core::Trim(row[core::FriendlyName]);
  AppendAtaString(row[core::SerialNumber], identify, id::kSerialFirst, id::kSerialLast);
  row[core::SerialNumber] = core::Trim(row[core::SerialNumber]);
}

}  // namespace

bool IsOpticalDrive(const core::DriveScan& drive, const core::Row& row) {
  return platform::device_type::IsOptical(drive.deviceType) || row[core::DeviceClass] == "CDROM";
}

void InspectAtaDisk(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                    core::DriveScan& drive) {
  core::Row& row = state.table.current();
  // The drive's S.M.A.R.T. record is dropped before any check, so an optical drive or a failed
  // IDENTIFY leaves no record from an earlier scan.
  ata.smart.erase(state.table.currentIndex());
  // The optical test comes before the VID and PID texts are cleared, so a CD or DVD row keeps
  // them.
  if (IsOpticalDrive(drive, row)) return;
  row[core::VidText].clear();
  row[core::PidText].clear();
  state.DebugCommandLog(core::Format("ATA/SATA for %c:\r\n", drive.letter));

  AtaCommands commands(state, drive.transport, drive.letter);
  // The buffer is zeroed so the 512 bytes read as the answer hold no leftovers from an earlier
  // command.
  drive.transport.Fill(0);
  drive.transport.ata().SetUp();
  if (!commands.Send(ab::kFlagDataIn, kIdentifyDevice, "Exec CMD for %c:(GET NAME/SN/FW)\r\n")) {
    return;
  }
  // An ATA disk's VID and PID texts read "0000": it has an identity of its
  // own.
  row[core::VidText] = "0000";
  row[core::PidText] = "0000";
  row[core::MaxPower].clear();
  // SupportsSmart reads the same IDENTIFY sector. RecordIdentify sends nothing, so both see the
  // answer unchanged.
  const bool smart = SupportsSmart(commands.Sector());
  if (RecordIdentify(state, ata, clock, commands.Sector())) {
    ReadSsdHealth(state, ata, commands);
  } else if (smart) {
    ReadSmart(state, ata, commands, std::nullopt);
  }
}

bool RecordIdentify(core::CoreState& state, AtaState& ata, platform::SystemInfo& clock,
                    Bytes identify) {
  core::Row& row = state.table.current();
  ata.featuresText = FeaturesText(identify);
  ata.sataDigit = SataDigit(identify);
  row[core::SataGeneration] = SataGenerationText(ata.sataDigit);
  row[core::AtaFeatures] = ata.featuresText;
  ata.rotationText = WordText(identify, id::kRotationRate);
  // This stays empty (nullopt) when the answer counts no sector.
  state.table.currentDevice().identifyBytes = IdentifyCapacityBytes(identify);

  ReadDiskIdentity(row, identify);
  // Any rotation word other than the solid-state value marks a hard disk, including a word the
  // disk leaves at zero.
  if (ata.rotationText != kSolidStateRotation) {
    state.table.currentDevice().hardDisk = true;
    return false;
  }
  Post(state, clock, row, "products", row[core::FriendlyName]);
  Post(state, clock, row, "SN", row[core::SerialNumber]);
  return true;
}

}  // namespace zentrova::ata
