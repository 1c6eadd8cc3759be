#pragma once
// Plays the events of a simulated machine as the user or the system would
// cause them: machine changes with their device notifications, list
// selections, clicks, link clicks, right clicks and answers to the
// dialog's questions.

#include "platform/sim/sim_machine.h"
#include "ui/dialog.h"
#include "ui/screen_record.h"

namespace zentrova::app {

// Hands the event to the dialog; returns once it is posted (the caller
// waits for the dialog to be idle). Throws platform::sim::MachineError
// when a machine change cannot be applied.
void PlayEvent(const platform::sim::Event& event, platform::sim::SimMachine& machine,
               ui::Dialog& dialog, ui::ScreenRecord& screen);

// The system's events alone (machine changes and device notifications),
// for a front end whose user acts for themselves; returns false for a
// user's event, which is left alone.
bool PlaySystemEvent(const platform::sim::Event& event, platform::sim::SimMachine& machine,
                     ui::Dialog& dialog);

}  // namespace zentrova::app
