#pragma once
// How a step of the `--json` output names the event it follows: the event
// as the machine file writes it ("set usb, interfaces", "arrive F",
// "click 1022", "notify 0x8004", "answer yes").

#include <string>

#include "platform/sim/machine_model.h"

namespace zentrova::app {

std::string EventLabel(const platform::sim::Event& event);

}  // namespace zentrova::app
