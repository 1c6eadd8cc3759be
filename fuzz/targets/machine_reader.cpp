#include <string>

#include "emulators/emulators.h"
#include "platform/sim/sim_machine.h"
#include "targets.h"

namespace zentrova::fuzz {

int FuzzMachineReader(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::sim::ResponderRegistry responders;
  emulators::RegisterAll(responders);
  try {
    auto machine = platform::sim::SimMachine::FromText(text, "fuzz.json", responders);
    // An accepted machine must also serve its drives.
    for (const std::string& root : machine->LogicalDriveStrings()) {
      machine->GetDriveType(root);
      machine->FileSystemName(root);
    }
  } catch (const platform::sim::MachineError&) {
    // Refused with a message: what a bad file should get.
  }
  return 0;
}

}  // namespace zentrova::fuzz
