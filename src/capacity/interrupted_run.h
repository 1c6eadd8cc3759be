#pragma once
// A run that did not end: the process was killed, the disk pulled or the
// power lost while test blocks were on the disk. Its journal is still
// there, and before anything else touches the disk the originals go back.

#include <cstdint>
#include <optional>
#include <string>

#include "capacity/guarded_disk.h"
#include "capacity/restore_journal.h"

namespace zentrova::capacity {

struct Recovery {
  enum class Kind {
    kNothing,    // no journal, or one that holds no block
    kRestored,   // every block is back and proven; the journal is gone
    kUnproven,   // blocks were written back but do not all read back; the journal stays
    kOtherDisk,  // the journal belongs to another disk; it stays
  };
  Kind kind = Kind::kNothing;
  std::uint64_t blocks = 0;
  bool cutShort = false;  // the journal ended in a record cut short
  RestoreOutcome restore;
  platform::DiskIdentity journalDisk;  // kOtherDisk: whose journal it is
};

// What the journal holds, without touching the disk: the number of saved
// blocks, or nothing when there is no journal to replay.
std::optional<ParsedJournal> PendingJournal(JournalStore& journal);

// Restores the originals a journal holds onto `disk`, which is `identity`.
Recovery RecoverInterruptedRun(CountedDisk& disk, JournalStore& journal,
                               const platform::DiskIdentity& identity);

}  // namespace zentrova::capacity
