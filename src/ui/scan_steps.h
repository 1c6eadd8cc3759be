#pragma once
// Wires the inspections of every layer into the scan driver's steps.

#include "core/scan_driver.h"
#include "platform/platform.h"
#include "ui/app_state.h"

namespace zentrova::ui {

core::ScanSteps MakeScanSteps(AppState& state, platform::Platform& platform);

// Runs the scan driver over the machine with every available step.
void ScanDrives(AppState& state, platform::Platform& platform);

}  // namespace zentrova::ui
