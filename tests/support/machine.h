#pragma once
// Machines for tests, written as small JSON texts.

#include <memory>
#include <string>

#include "platform/sim/responder.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::testing {

// The controller emulators, registered as the program does at start-up,
// for machines whose devices name a "responder".
platform::sim::ResponderRegistry Emulators();

// A machine from its text, with the emulators; messages name it
// "test.json". The format key may be left out.
std::unique_ptr<platform::sim::SimMachine> MachineFromText(const std::string& text);

}  // namespace zentrova::testing
