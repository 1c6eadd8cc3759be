#include "ui/scan_steps.h"

#include "ata/ata_inspection.h"
#include "ata/partition.h"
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
  steps.inspectBridgedDrive = [&state, &platform](core::DriveScan& drive) {
    const std::size_t index = state.core.table.currentIndex();
    core::Row& row = state.core.table.current();
    const auto bridge = nvme::BridgeOf(row[core::VidText], row[core::PidText]);
    if (!bridge) return;
    nvme::InspectNvme(state.nvme, row, index, platform, drive.volumeHandle,
                      nvme::BridgeSender(drive.transport, *bridge), nvme::BridgeName(*bridge));
  };
  return steps;
}

void ScanDrives(AppState& state, platform::Platform& platform) {
  const core::ScanSteps steps = MakeScanSteps(state, platform);
  core::ScanDriver(state.core, platform, steps).ScanDrives();
}

}  // namespace zentrova::ui
