/*
 * Sends a finished capacity verdict to the web service. It identifies the disk by scanning its
 * drives again on the same machine and taking the USB row that belongs to it.
 * ReportVerdictToService first checks the options and the report, then prepares the state. It then
 * selects drives through DrivesOf, scans them, picks the row with UsbRowOf and sends the verdict,
 * usable bytes and claimed size. ObservationLine turns the resulting outcome into a line of the
 * text report.
 */
#include "app/capacity_observation.h"

#include "app/drive_selection.h"
#include "net/service_requests.h"
#include "platform/device_type.h"
#include "platform/physical_drive.h"
#include "ui/scan_steps.h"

namespace zentrova::app {

namespace {

// The drives to scan for the disk: the drive DEVICE names, or, for a
// physical drive's own name, every drive (the rows then tell which lie on it).
DriveSelection DrivesOf(const std::string& device, Startup& startup) {
  // A physical drive name, given as a number or as a name starting with PHYSICALDRIVE, yields an
  // empty selection, which later means every drive is scanned.
  if (platform::PhysicalDriveNumber(device) || device.rfind("PHYSICALDRIVE", 0) == 0) return {};
  // A simulated machine, when present, is used instead of this computer.
  if (platform::sim::SimMachine* sim = startup.sim()) {
    return SelectOnMachine({device}, *sim, startup.machine());
  }
  ThisComputer& system = *startup.system();
  system.LogicalDriveStrings();
  return SelectOnThisComputer({device}, system);
}

// The first USB row the scan gave for the disk.
const core::Row* UsbRowOf(const core::DriveTable& table, const platform::DiskIdentity& disk,
                          bool everyDrive) {
  const auto number = platform::PhysicalDriveNumber(disk.path);
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    const core::Row& row = table.row(i);
    if (!core::DriveTable::InUse(row) || row[core::VidText].empty()) continue;
    const core::DeviceKey key = table.device(i).key;
    // With everyDrive false, only the named drive was scanned, so its first USB row is taken.
    // Otherwise the row's device key must be a disk whose number equals the physical drive number
    // parsed from the disk path. Rows without a VID are skipped, which keeps non-USB drives out.
    const bool onDisk = !everyDrive || (number && key.deviceType == platform::device_type::kDisk &&
                                        key.deviceNumber == *number);
    if (onDisk) return &row;
  }
  return nullptr;
}

}  // namespace

ObservationOutcome ReportVerdictToService(const Options& options, Startup& startup,
                                          const std::string& device,
                                          const capacity::CapacityRun& run) {
  // Returns before any scan or request when the run did not finish or the service is off.
  if (!options.site || options.offline || !run.report.finished) return ObservationOutcome::kNotSent;
  // The preparation's messages are discarded.
  startup.PrepareState([](const std::string&) {});
  const DriveSelection selection = DrivesOf(device, startup);
  if (selection.refusal) return ObservationOutcome::kNotSent;
  ui::AppState& state = startup.state();
  ui::ScanDrives(state, selection.Of(startup.machine()));
  // No chosen drive means every drive was scanned, so the row must be matched by physical drive
  // number.
  const core::Row* row = UsbRowOf(state.core.table, run.disk, !selection.chosen);
  if (!row) return ObservationOutcome::kNotSent;
  const net::CapacityFacts facts{capacity::VerdictName(run.report.result.verdict),
                                 run.report.result.usableBytes, run.disk.sizeBytes};
  const net::ServiceLink link{state.net, state.core, startup.web()};
  return net::SendCapacityReport(link, *row, facts) ? ObservationOutcome::kSent
                                                    : ObservationOutcome::kFailed;
}

std::string ObservationLine(ObservationOutcome outcome) {
  switch (outcome) {
    case ObservationOutcome::kNotSent:
      return {};
    case ObservationOutcome::kSent:
      return "  Web service  : told of this verdict\n";
    case ObservationOutcome::kFailed:
      return "  Web service  : could not be reached; nothing was told\n";
  }
  // Reached only for a value outside the enum; nothing is printed.
  return {};
}

}  // namespace zentrova::app
