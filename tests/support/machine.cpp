#include "support/machine.h"

namespace zentrova::testing {

std::unique_ptr<platform::sim::SimMachine> MachineFromText(const std::string& text) {
  return platform::sim::SimMachine::FromText(text, "test.json");
}

}  // namespace zentrova::testing
