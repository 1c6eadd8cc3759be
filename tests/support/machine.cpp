/*
 * Builds simulated machines from JSON text for tests, giving each machine a fresh responder
 * registry with every controller emulator registered in it.
 */
#include "support/machine.h"

#include "emulators/emulators.h"

namespace zentrova::testing {

platform::sim::ResponderRegistry Emulators() {
  platform::sim::ResponderRegistry registry;
  emulators::RegisterAll(registry);
  return registry;
}

std::unique_ptr<platform::sim::SimMachine> MachineFromText(const std::string& text) {
  return platform::sim::SimMachine::FromText(text, "test.json", Emulators());
}

}  // namespace zentrova::testing
