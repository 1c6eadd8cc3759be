/*
 * Loads a simulated machine from a file or from text, each time with a new registry of every
 * emulator that RegisterAll adds, so its devices can name them as responders.
 */
#include "app/machine_file.h"

#include "emulators/emulators.h"

namespace zentrova::app {

namespace {

platform::sim::ResponderRegistry Responders() {
  platform::sim::ResponderRegistry responders;
  emulators::RegisterAll(responders);
  return responders;
}

}  // namespace

std::unique_ptr<platform::sim::SimMachine> LoadMachineFile(const std::string& path) {
  return platform::sim::SimMachine::FromFile(path, Responders());
}

std::unique_ptr<platform::sim::SimMachine> LoadMachineText(const std::string& text,
                                                           const std::string& name) {
  return platform::sim::SimMachine::FromText(text, name, Responders());
}

}  // namespace zentrova::app
