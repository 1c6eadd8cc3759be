#pragma once
// The notes the command line gives on standard error after a run, from
// the reasons the recorded pass-through requests failed for: "run as root"
// is told apart from "this adapter refuses ATA pass-through", a missing
// medium and a device gone. The probes try vendor commands a device may
// well refuse or break on, so a SCSI request the device does not support
// and an I/O error give no note (the trace has them), nor does a failure
// without a reason.

#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"

namespace zentrova::app {

// How the note on refused commands says to get the rights: as root on
// Linux (CAP_SYS_RAWIO), as an administrator on Windows.
enum class RightsAdvice { kRoot, kAdministrator };

// One line per kind of failure, naming the drives it struck, in the order
// the failures first came.
std::vector<std::string> FailureNotes(const std::vector<platform::sim::CommandRecord>& commands,
                                      RightsAdvice advice = RightsAdvice::kRoot);

}  // namespace zentrova::app
