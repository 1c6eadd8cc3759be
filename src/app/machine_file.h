#pragma once
// The simulated machine of a machine file (`--machine`), with the
// controller emulators that its devices may name as responders.

#include <memory>
#include <string>

#include "platform/sim/sim_machine.h"

namespace zentrova::app {

// Throws platform::sim::MachineError when the file cannot be used.
std::unique_ptr<platform::sim::SimMachine> LoadMachineFile(const std::string& path);
// The same for a machine file given as text; `name` stands for it in messages.
std::unique_ptr<platform::sim::SimMachine> LoadMachineText(const std::string& text,
                                                           const std::string& name);

}  // namespace zentrova::app
