#include "ui/scan_steps.h"

#include <memory>

#include "ata/ata_inspection.h"
#include "ata/bridged_disk.h"
#include "ata/partition.h"
#include "nvme/nvme_inspection.h"
#include "nvme/usb_bridges.h"
#include "probes/cascade.h"
#include "usb/association.h"
#include "usb/drive_bridge.h"

namespace zentrova::ui {

namespace {

std::optional<nvme::Bridge> NvmeBridgeOf(usb::BridgeFamily family) {
  switch (family) {
    case usb::BridgeFamily::kNvmeJmicron:
      return nvme::Bridge::kJmicron;
    case usb::BridgeFamily::kNvmeAsmedia:
      return nvme::Bridge::kAsmedia;
    case usb::BridgeFamily::kNvmeRealtek:
      return nvme::Bridge::kRealtek;
    case usb::BridgeFamily::kNone:
    case usb::BridgeFamily::kSata:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

core::ScanSteps MakeScanSteps(AppState& state, platform::Platform& platform) {
  core::ScanSteps steps;
  // The disk bridges of this scan's USB drives, by the drive database.
  const auto bridges =
      std::make_shared<usb::DriveBridges>(state.usb, platform, state.core.diagnostics);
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
  // The admin commands go through the transport, which holds them back
  // once the user has closed the dialog or the drive stopped answering.
  steps.inspectNvme = [&state, &platform](core::DriveScan& drive) {
    const std::size_t index = state.core.table.currentIndex();
    nvme::InspectNvme(state.nvme, state.core.table.current(), index, platform, drive.volumeHandle,
                      nvme::DirectSender(drive.transport), {});
  };
  // A disk bridge the database names gets no flash-controller probe: the
  // probes' vendor commands include A1h, which a SAT bridge takes for ATA
  // PASS-THROUGH (12), and with byte 1 = 00h or 01h for a hardware reset
  // of its disk. It goes to the bridged-drive step as it is.
  steps.runControllerProbes = [&state, &platform, bridges](core::DriveScan& drive) {
    if (bridges->Of(state.core.table.current()).family != usb::BridgeFamily::kNone) return;
    probes::RunControllerProbes(state.core, platform, drive.transport, state.images);
  };
  // An NVMe bridge is asked in its vendor commands first; any bridge that
  // gave no NVMe drive is asked for a SATA disk through ATA PASS-THROUGH.
  steps.inspectBridgedDrive = [&state, &platform, bridges](core::DriveScan& drive) {
    const std::size_t index = state.core.table.currentIndex();
    core::Row& row = state.core.table.current();
    const usb::BridgeMatch bridge = bridges->Of(row);
    if (const auto nvmeBridge = NvmeBridgeOf(bridge.family)) {
      if (nvme::InspectNvme(state.nvme, row, index, platform, drive.volumeHandle,
                            nvme::BridgeSender(drive.transport, *nvmeBridge),
                            nvme::BridgeName(*nvmeBridge))) {
        return;
      }
    }
    ata::InspectBridgedDisk(
        state.core, state.ata, platform, drive,
        bridge.name.empty() ? "USB " + row[core::VidText] + ":" + row[core::PidText] : bridge.name);
  };
  return steps;
}

void ScanDrives(AppState& state, platform::Platform& platform) {
  const core::ScanSteps steps = MakeScanSteps(state, platform);
  core::ScanDriver(state.core, platform, steps).ScanDrives();
}

}  // namespace zentrova::ui
