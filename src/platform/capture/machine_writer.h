#pragma once
// A captured run as a machine model, and through the machine codec as a
// machine file (format zentrova-machine/1): replayed with `--machine`, the
// simulated backend gives every answer the real one gave, in the same
// order.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/capture/captured_machine.h"
#include "platform/sim/machine_model.h"

namespace zentrova::platform::capture {

sim::Machine MachineOf(const CapturedMachine& captured);

// MachineOf written by the machine codec.
nlohmann::ordered_json MachineJson(const CapturedMachine& captured);

// The USB tree below the host controllers that were opened.
sim::UsbTree UsbTreeOf(const CapturedMachine& captured);

// The name of the machine-file device that receives the requests of a
// drive: its disk or CD-ROM number when the drive told it, else its letter.
std::string DeviceNameOf(char letter, const CapturedDrive& drive);

}  // namespace zentrova::platform::capture
