/*
 * Replays a leftover journal before a new run: PendingJournal loads and parses it, and
 * RecoverInterruptedRun checks the journal's disk against the opened one and writes the saved
 * originals back with the journal's key.
 */
#include "capacity/interrupted_run.h"

namespace zentrova::capacity {

std::optional<ParsedJournal> PendingJournal(JournalStore& journal) {
  const auto text = journal.Load();
  if (!text) return std::nullopt;
  ParsedJournal parsed = ParseJournal(*text);
  return parsed;
}

Recovery RecoverInterruptedRun(CountedDisk& disk, JournalStore& journal,
                               const platform::DiskIdentity& identity) {
  Recovery out;
  const auto parsed = PendingJournal(journal);
  if (!parsed) return out;
  // A journal without a whole header was cut short before anything was
  // saved, so before anything was written.
  if (!parsed->header) {
    journal.Remove();
    return out;
  }
  // Another disk's journal is left in place, so plugging that disk in later can still restore it.
  if (!SameDisk(parsed->header->disk, identity)) {
    out.kind = Recovery::Kind::kOtherDisk;
    out.journalDisk = parsed->header->disk;
    return out;
  }
  out.cutShort = parsed->cutShort;
  if (parsed->originals.empty()) {
    journal.Remove();
    return out;
  }
  out.restore = RestoreOriginals(disk, parsed->originals, parsed->header->key);
  out.blocks = out.restore.blocks;
  // A restore that does not read back keeps the journal for another attempt.
  if (!out.restore.ok()) {
    out.kind = Recovery::Kind::kUnproven;
    return out;
  }
  journal.Remove();
  out.kind = Recovery::Kind::kRestored;
  return out;
}

}  // namespace zentrova::capacity
