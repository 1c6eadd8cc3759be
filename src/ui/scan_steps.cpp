#include "ui/scan_steps.h"

#include "ata/ata_inspection.h"
#include "ata/bridged_disk.h"
#include "ata/partition.h"
#include "ata/sata_bridges.h"
#include "nvme/nvme_inspection.h"
#include "nvme/usb_bridges.h"
#include "probes/cascade.h"
#include "usb/association.h"

namespace zentrova::ui {

core::ScanSteps MakeScanSteps(AppState& state, platform::Platform& platform) {
  core::ScanSteps steps;
  steps.associateUsb = [&state, &platform](core::DriveScan& drive) {
    usb::AssociateDrive(state.core, platform, drive.queryHandle, drive.physicalDrive, true);
  };
  // The ATA identification begins with the association without the serial
  // number step.
  steps.inspectAta = [&state, &platform](core::DriveScan& drive) {
    usb::AssociateDrive(state.core, platform, drive.queryHandle, drive.physicalDrive, false);
    ata::InspectAtaDisk(state.core, state.ata, platform, drive);
  };
  steps.inspectPartition = [&state, &platform](core::DriveScan& drive) {
    ata::InspectPartition(state.core, platform, drive.volumeHandle, drive.letter,
                          drive.physicalDrive);
  };
  steps.inspectNvme = [&state, &platform](core::DriveScan& drive) {
    const std::size_t index = state.core.table.currentIndex();
    nvme::InspectNvme(state.nvme, state.core.table.current(), index, platform, drive.volumeHandle,
                      nvme::DirectSender(platform, drive.volumeHandle), {});
  };
  steps.runControllerProbes = [&state, &platform](core::DriveScan& drive) {
    probes::RunControllerProbes(state.core, platform, drive.transport, state.images);
  };
  // An NVMe bridge known by its VID and PID is asked in its vendor
  // commands first; any bridge that gave no NVMe drive is asked for a SATA
  // disk through ATA PASS-THROUGH.
  steps.inspectBridgedDrive = [&state, &platform](core::DriveScan& drive) {
    const std::size_t index = state.core.table.currentIndex();
    core::Row& row = state.core.table.current();
    if (const auto bridge = nvme::BridgeOf(row[core::VidText], row[core::PidText])) {
      if (nvme::InspectNvme(state.nvme, row, index, platform, drive.volumeHandle,
                            nvme::BridgeSender(drive.transport, *bridge),
                            nvme::BridgeName(*bridge))) {
        return;
      }
    }
    ata::InspectBridgedDisk(state.core, state.ata, platform, drive,
                            ata::SataBridgeName(row[core::VidText], row[core::PidText]));
  };
  return steps;
}

void ScanDrives(AppState& state, platform::Platform& platform) {
  const core::ScanSteps steps = MakeScanSteps(state, platform);
  core::ScanDriver(state.core, platform, steps).ScanDrives();
}

}  // namespace zentrova::ui
