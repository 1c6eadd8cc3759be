// The machine-file codec: whatever the reader accepts, written back and
// read again, is the same machine.

#include "platform/sim/machine_codec.h"

#include <cstdio>
#include <string>

#include "expect.h"
#include "platform/sim/sim_machine.h"
#include "targets.h"

namespace zentrova::fuzz {

int FuzzMachineCodec(const std::uint8_t* data, std::size_t size) {
  namespace sim = platform::sim;
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::Machine machine;
  try {
    machine = sim::ReadMachine(text, "fuzz.json");
  } catch (const sim::MachineError&) {
    return 0;  // refused with a message
  }
  const std::string written = sim::WriteMachine(machine);
  sim::Machine again;
  try {
    again = sim::ReadMachine(written, "written.json");
  } catch (const sim::MachineError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Expect(false, "the reader refuses what the writer wrote");
  }
  Expect(again == machine, "Read(Write(m)) differs from m");
  Expect(sim::WriteMachine(again) == written, "writing the same machine twice differs");
  return 0;
}

}  // namespace zentrova::fuzz
