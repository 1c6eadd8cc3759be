#include "app/machine_file.h"

#include "emulators/emulators.h"

namespace zentrova::app {

std::unique_ptr<platform::sim::SimMachine> LoadMachineFile(const std::string& path) {
  platform::sim::ResponderRegistry responders;
  emulators::RegisterAll(responders);
  return platform::sim::SimMachine::FromFile(path, responders);
}

}  // namespace zentrova::app
