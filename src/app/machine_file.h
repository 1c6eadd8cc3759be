#pragma once
// The simulated machine of a machine file (`--machine`), with the
// controller emulators that its devices may name as responders.

#include <memory>
#include <string>

#include "platform/sim/sim_machine.h"

namespace zentrova::app {

// Throws platform::sim::MachineError when the file cannot be used.
std::unique_ptr<platform::sim::SimMachine> LoadMachineFile(const std::string& path);

}  // namespace zentrova::app
