#pragma once
// The probe cascade: tries the controller makers' command sets on one USB
// drive in a fixed order until one recognises its controller.

#include "core/core_state.h"
#include "core/transport.h"
#include "platform/platform.h"
#include "probes/program_images.h"

namespace zentrova::probes {

// Runs the cascade on the current row's drive through `transport`, whose
// handle is the drive's volume handle. `images` are the controller program
// images the user supplied.
void RunControllerProbes(core::CoreState& state, platform::SystemInfo& clock,
                         core::Transport& transport, const ImageSet& images);

}  // namespace zentrova::probes
