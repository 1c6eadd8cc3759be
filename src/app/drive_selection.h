#pragma once
// The drives the command line's DEVICE names choose: on a machine file and
// on Windows by letter, on Linux also by device node, link or mount point.
// The scan then sees the chosen drives alone (platform/chosen_drives.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/text_output.h"
#include "platform/chosen_drives.h"
#include "platform/platform.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::app {

// What the DEVICE names leave to inspect.
struct DriveSelection {
  std::unique_ptr<platform::ChosenDrives> chosen;  // none: every drive
  std::optional<std::string> refusal;              // "NAME: REASON" of a name that chooses none

  // The machine as the scan sees it.
  platform::Platform& Of(platform::Platform& machine) const { return chosen ? *chosen : machine; }
};

// `machine` answers for `sim` (itself, or the Windows backend over it). A
// letter counts when the machine has its drive or one of its events brings it.
DriveSelection SelectOnMachine(const std::vector<std::string>& names,
                               platform::sim::SimMachine& sim, platform::Platform& machine);
// After a listing of this computer's drives.
DriveSelection SelectOnThisComputer(const std::vector<std::string>& names, ThisComputer& system);

// The disk node of each of this computer's letters, after a listing (none
// on Windows, where the letters are the system's own).
DiskNodes DiskNodesOf(ThisComputer& system);

}  // namespace zentrova::app
