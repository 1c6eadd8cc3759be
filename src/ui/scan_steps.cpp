#include "ui/scan_steps.h"

#include "probes/cascade.h"

namespace zentrova::ui {

core::ScanSteps MakeScanSteps(AppState& state, platform::Platform& platform) {
  core::ScanSteps steps;
  // The association, ATA identification and partition steps plug in here
  // (associateUsb, inspectAta, inspectPartition) as their layers land.
  steps.runControllerProbes = [&state, &platform](core::DriveScan& drive) {
    probes::RunControllerProbes(state.core, platform, drive.transport, state.images);
  };
  return steps;
}

void ScanDrives(AppState& state, platform::Platform& platform) {
  const core::ScanSteps steps = MakeScanSteps(state, platform);
  core::ScanDriver(state.core, platform, steps).ScanDrives();
}

}  // namespace zentrova::ui
