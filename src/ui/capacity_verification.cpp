/*
 * Runs the dialog's capacity verification in two steps tied by a question id. AskToVerifyCapacity
 * finds the current letter's disk, opens its journal, remembers the letter and disk identity in
 * UiState and asks the user; AnswerVerification takes that record once and, on yes, Verify opens
 * the disk again, checks it is still the same disk and runs the probe with the journal. The
 * outcome goes to the pane, warnings to message boxes, and a finished result for a row with a VID
 * to the web service.
 */
#include "ui/capacity_verification.h"

#include <utility>

#include "capacity/verification_run.h"
#include "core/text.h"
#include "net/service_requests.h"
#include "platform/physical_drive.h"

namespace zentrova::ui {

namespace {

constexpr const char* kCaption = "Verify capacity";
constexpr double kBytesPerMb = 1e6;
constexpr double kBytesPerGb = 1e9;

struct VerifiableDisk {
  std::string path;
  platform::DiskIdentity identity;
};

bool OnUsbOrCard(const AppState& state, char letter) {
  const core::RowDevice& device = state.core.table.device(core::DriveTable::IndexOf(letter));
  // A row whose device is not known is never verifiable, whatever its bus.
  return device.known && platform::IsUsbOrCardBus(device.busType);
}

// The disk of a letter, when it is on USB or a card and the machine can
// open it for writing.
std::optional<VerifiableDisk> DiskOf(const Services& s, char letter) {
  // Any step can end the lookup: no capacity access, a bus other than USB or a card, a letter
  // mapped to no disk, or a disk that Disks() cannot describe.
  if (!s.capacity || !OnUsbOrCard(s.state, letter)) return std::nullopt;
  std::optional<std::string> path = s.capacity->DiskOf(letter);
  if (!path) return std::nullopt;
  std::optional<platform::DiskIdentity> identity = s.capacity->Disks().Describe(*path);
  if (!identity) return std::nullopt;
  return VerifiableDisk{std::move(*path), std::move(*identity)};
}

std::string DiskName(const platform::DiskIdentity& disk) {
  std::string name = disk.path;
  if (!disk.model.empty()) name += ", " + disk.model;
  const double bytes = static_cast<double>(disk.sizeBytes);
  // Sizes use decimal units: 512,000,000 bytes shows as 512.0 MB and 16,000,000,000 as 16.0 GB.
  return name + (bytes < kBytesPerGb ? core::Format(", %.1f MB", bytes / kBytesPerMb)
                                     : core::Format(", %.1f GB", bytes / kBytesPerGb));
}

std::string QuestionText(char letter, const platform::DiskIdentity& disk,
                         const std::string& journal,
                         const std::optional<capacity::ParsedJournal>& pending) {
  std::string text =
      core::Format("Verify the capacity of %c: (%s)?\n\n", letter, DiskName(disk).c_str());
  text +=
      "Zentrova will write test blocks across the disk and read them back, to find out whether "
      "it holds what it claims. Before a block is written, its original bytes are saved to a "
      "journal file in the data folder:\n\n" +
      journal +
      "\n\nAt the end every block is put back as it was and read again. This takes about a "
      "minute; leave the disk plugged in until the report shows.";
  // The note about an interrupted run shows only when the pending journal has a header and at
  // least one saved piece.
  if (pending && pending->header && !pending->originals.empty()) {
    text += core::Format(
        "\n\nAn earlier verification of this disk was interrupted: the %zu pieces it saved go "
        "back first.",
        pending->originals.size());
  }
  return text;
}

void Warn(const Services& s, const std::string& text) {
  s.view.ShowMessageBox(text, kCaption, MessageIcon::kWarning);
}

// The report as the pane shows texts: with the system's line ends.
std::string PaneText(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each \n becomes \r\n; no other character changes.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void ShowOutcome(const Services& s, const capacity::CapacityRun& run, const std::string& journal) {
  s.view.ShowPaneText(PaneText(capacity::CapacityText(run)));
  // A failed restore takes precedence over an unfinished run; at most one warning shows.
  if (!run.report.restore.ok()) {
    Warn(s, "Not every block reads back as it was; the journal stays in " + journal +
                " and the next verification of this disk tries again.");
  } else if (!run.report.finished) {
    Warn(s, "The verification stopped: " + run.report.error);
  }
}

// The web service learns what was found of a USB disk (kept only by a
// shared service, given with --site).
void TellService(const Services& s, char letter, const capacity::CapacityRun& run) {
  const core::Row& row = s.state.core.table.row(core::DriveTable::IndexOf(letter));
  // Unfinished runs and rows with no VID text are not sent.
  if (!run.report.finished || row[core::VidText].empty()) return;
  const net::CapacityFacts facts{capacity::VerdictName(run.report.result.verdict),
                                 run.report.result.usableBytes, run.disk.sizeBytes};
  net::SendCapacityReport({s.state.net, s.state.core, s.web}, row, facts);
}

void Verify(const Services& s, const AskedVerification& asked) {
  const std::string letter(1, asked.letter);
  // Time has passed since the question, so the letter is looked up again, and nothing is written
  // when its disk is gone or cannot be opened.
  const std::optional<std::string> path = s.capacity->DiskOf(asked.letter);
  if (!path) return Warn(s, letter + ": is gone: nothing was written.");
  platform::OpenedDisk opened = s.capacity->Disks().OpenForWriting(*path);
  if (!opened.device) return Warn(s, opened.message + "\n\nNothing was written.");
  // The identity remembered when the question was asked must match the disk now opened.
  if (!capacity::SameDisk(opened.identity, asked.disk)) {
    return Warn(s, letter +
                       ": now holds another disk than the one asked about: nothing was "
                       "written.");
  }
  JournalOpening opening = s.capacity->OpenJournal(opened.identity);
  if (!opening.journal) return Warn(s, opening.error + "\n\nNothing was written.");
  capacity::JournalStore& journal = *opening.journal;
  const bool pending = capacity::PendingJournal(journal).has_value();

  capacity::ProbeSettings settings;
  const std::string title = "Verifying the capacity of " + letter + ":";
  settings.progress = [&](const std::string& line) { s.view.ShowProgress(title + " " + line); };
  // The run is asked to stop once the core state is marked abandoned.
  settings.stopRequested = [&s] { return s.state.core.abandoned.load(); };
  s.view.ShowProgress(title);
  const capacity::CapacityRun run = capacity::VerifyOpenedDisk(opened, journal, pending, settings);
  // The empty text clears the progress line.
  s.view.ShowProgress("");
  // When the blocks of the interrupted run do not all read back, neither the report nor the
  // service gets this run.
  if (capacity::EarlierRunUnproven(run)) {
    return Warn(s,
                "The blocks of the interrupted verification do not all read back as they were; "
                "the journal stays in " +
                    journal.Where() + ". Nothing more was written.");
  }
  ShowOutcome(s, run, journal.Where());
  TellService(s, asked.letter, run);
}

}  // namespace

void SetVerifyLabel(const Services& s, std::string_view letter) {
  // The label shows only for a letter that DiskOf accepts; an empty letter hides it.
  const bool verifiable = !letter.empty() && DiskOf(s, letter.front()).has_value();
  s.view.SetLabelText(kVerifyLabel, "");
  s.view.SetLabelText(kVerifyLabel,
                      verifiable ? "Verify capacity(" + std::string(letter) + ":)" : "");
  s.view.SetLabelVisible(kVerifyLabel, verifiable);
}

void AskToVerifyCapacity(const Services& s) {
  const std::string& letter = s.state.ui.currentLetter;
  if (!s.capacity || letter.empty()) return;
  const char l = letter.front();
  const std::optional<VerifiableDisk> disk = DiskOf(s, l);
  if (!disk) return Warn(s, letter + ": is not a USB disk or a card Zentrova can verify.");
  JournalOpening opening = s.capacity->OpenJournal(disk->identity);
  if (!opening.journal) return Warn(s, opening.error);
  const auto pending = capacity::PendingJournal(*opening.journal);
  // Each question gets a new id, so an answer to an earlier one no longer matches
  // askedVerification.
  const int id = ++s.state.ui.lastQuestionId;
  s.state.ui.askedVerification = AskedVerification{id, l, disk->identity};
  s.view.AskQuestion(QuestionText(l, disk->identity, opening.journal->Where(), pending), kCaption,
                     id);
}

void AnswerVerification(const Services& s, int questionId, bool yes) {
  std::optional<AskedVerification>& asked = s.state.ui.askedVerification;
  if (!asked || asked->questionId != questionId) return;
  // The question is cleared before anything runs, so a second answer with the same id does
  // nothing, and a no answer also forgets it.
  const AskedVerification agreed = *std::exchange(asked, std::nullopt);
  // Capacity access is checked here because Verify uses it without a check of its own.
  if (yes && s.capacity) Verify(s, agreed);
}

}  // namespace zentrova::ui
