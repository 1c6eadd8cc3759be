#pragma once
// The simulated controllers and bridges: command responders that answer as
// a device of a controller family would, for machine files that name them
// with "responder": NAME and tune them with "params". They live above the
// platform boundary, which knows no controller maker; the program hands
// them to the simulated backend at start-up.

#include "platform/sim/responder.h"

namespace zentrova::emulators {

// Adds every emulator under its machine-file name ("phison", "smi", ...,
// and "noise", a hostile device for robustness tests).
void RegisterAll(platform::sim::ResponderRegistry& registry);

}  // namespace zentrova::emulators
