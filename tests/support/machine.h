#pragma once
// Machines for tests, written as small JSON texts.

#include <memory>
#include <string>

#include "platform/sim/sim_machine.h"

namespace zentrova::testing {

// A machine from its text; messages name it "test.json". The format key
// may be left out.
std::unique_ptr<platform::sim::SimMachine> MachineFromText(const std::string& text);

}  // namespace zentrova::testing
