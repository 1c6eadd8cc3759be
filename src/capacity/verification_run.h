#pragma once
// A verification once the user agreed, on a disk opened for writing: the
// blocks an interrupted earlier run left go back first, then the probe runs
// and puts its own blocks back. The command line and the dialog both run
// it this way.

#include <cstdint>

#include "capacity/capacity_text.h"
#include "platform/block_device.h"

namespace zentrova::capacity {

// A key for a new run: random, never 0.
std::uint64_t DrawRunKey();

// `pending`: the journal holds an earlier run (PendingJournal). When that
// run's blocks do not all read back as they were, nothing more is written:
// the recovery says kUnproven, the journal stays and the report is the
// empty one of a probe that never ran. `settings.key` is drawn here when 0.
CapacityRun VerifyOpenedDisk(platform::OpenedDisk& opened, JournalStore& journal, bool pending,
                             ProbeSettings settings);

// Whether the run stopped at an earlier run's blocks that are not all back.
bool EarlierRunUnproven(const CapacityRun& run);

}  // namespace zentrova::capacity
