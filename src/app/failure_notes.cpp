/*
 * Gathers the failed pass-through requests into one note per kind of failure. KindOf reads a
 * record's reason and whether it was ATA, and Noted drops the kinds that get no note. Grouped
 * merges kinds that differ only in the ATA flag, except for not-supported. FailureNotes keeps the
 * kinds in first-seen order together with the drive letters each one struck. Note then words each
 * kind for the standard error line.
 */
#include "app/failure_notes.h"

#include <algorithm>

namespace zentrova::app {

namespace {

using platform::FailureReason;
using platform::sim::CommandRecord;

// A kind of note: the reason, and for a request the device or adapter does
// not take, whether it was an ATA one.
struct NoteKind {
  FailureReason reason;
  // After Grouped, this is true only for a not-supported reason, so it splits that note into its
  // ATA and non-ATA kinds.
  bool ata;
  bool operator==(const NoteKind&) const = default;
};

// This dereferences the reason, so the caller must first check that the record has one.
// FailureNotes does.
NoteKind KindOf(const CommandRecord& c) { return {*c.reason, c.kind == CommandRecord::Kind::kAta}; }

// Whether a failure of this kind is worth a note.
bool Noted(const NoteKind& kind) {
  // A refused request is noted only when it was ATA, and an I/O error never is. Every other reason
  // is noted.
  switch (kind.reason) {
    case FailureReason::kNotSupported:
      return kind.ata;
    case FailureReason::kIoError:
      return false;
    default:
      return true;
  }
}

std::string NeedsRightsNote(RightsAdvice advice, const std::string& drives) {
  // The administrator wording is chosen only on request. Any other advice gets the root wording.
  if (advice == RightsAdvice::kAdministrator) {
    return "controller details need administrator rights: Windows refused the commands to " +
           drives +
           " (access denied): run zentrova in a command prompt opened with Run as "
           "administrator, or open zentrova-gui (it asks for the rights), to read them";
  }
  return "controller details need root: the system refused the commands to " + drives +
         " (CAP_SYS_RAWIO): run sudo zentrova, or Inspect as administrator in zentrova-gui, to "
         "read them";
}

std::string Note(const NoteKind& kind, const std::string& drives, RightsAdvice advice) {
  switch (kind.reason) {
    case FailureReason::kNeedsPrivilege:
      return NeedsRightsNote(advice, drives);
    case FailureReason::kNotSupported:
      return "the adapter of " + drives +
             " refuses ATA pass-through: the disk's own details cannot be read through it";
    case FailureReason::kNoMedium:
      return drives + " has no medium";
    case FailureReason::kTimedOut:
      return "no answer from " + drives +
             " within the time-out, so the scan sent nothing more (plug the device in again, or "
             "try another port)";
    case FailureReason::kDeviceGone:
    case FailureReason::kIoError:
      break;
  }
  // A device gone lands here. An I/O error would too, but Noted filters it out before this point.
  return drives + " went away during the scan";
}

// Needs-privilege failures of either kind share one note.
NoteKind Grouped(NoteKind kind) {
  // A needs-privilege failure on an ATA request and one on a SCSI request become the same kind, so
  // both drives go into one note.
  if (kind.reason != FailureReason::kNotSupported) kind.ata = false;
  return kind;
}

}  // namespace

std::vector<std::string> FailureNotes(const std::vector<CommandRecord>& commands,
                                      RightsAdvice advice) {
  // A vector searched linearly keeps the kinds in the order they first failed, which sets the
  // order of the notes.
  std::vector<std::pair<NoteKind, std::string>> struck;  // kind, drive letters
  for (const CommandRecord& c : commands) {
    if (c.ok || !c.reason || !Noted(KindOf(c))) continue;
    const NoteKind kind = Grouped(KindOf(c));
    auto it = std::find_if(struck.begin(), struck.end(),
                           [&](const auto& entry) { return entry.first == kind; });
    if (it == struck.end()) it = struck.insert(struck.end(), {kind, {}});
    // Each drive letter is kept once per kind: three failures on E: still name it once.
    if (it->second.find(c.drive) == std::string::npos) it->second.push_back(c.drive);
  }
  std::vector<std::string> notes;
  for (const auto& [kind, letters] : struck) {
    std::string drives;
    for (const char letter : letters) {
      // The letters "EF" become "E:, F:".
      drives += (drives.empty() ? "" : ", ") + std::string(1, letter) + ":";
    }
    notes.push_back(Note(kind, drives, advice));
  }
  return notes;
}

}  // namespace zentrova::app
