/*
 * Runs the capacity verification of one disk from the command line. It resolves the named device
 * through MachineDisks, prepares the journal folder, and reads any journal left by an interrupted
 * run. It then asks for consent, opens the disk for writing, and runs the probe while the stop
 * signals set a flag. Finally it maps the report to an exit code, reports the verdict to the
 * service, and prints JSON or text. Each early failure goes through Fail, which records the
 * message and, with --json, prints the error envelope.
 */
#include "app/verify_capacity.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <iterator>

#include "app/capacity_observation.h"
#include "app/capacity_report.h"
#include "app/journal_file.h"
#include "app/json_envelope.h"
#include "app/machine_disks.h"
#include "capacity/verification_run.h"

namespace zentrova::app {

namespace {

// Returns the code it is given, so callers can write return Fail(...). Without --json, the text is
// only added to messages.
int Fail(const Options& options, Messages& messages, std::string text, int code,
         std::ostream& out) {
  messages.Error(std::move(text));
  if (options.json) out << ErrorJson(messages, code).dump(2) << '\n';
  return code;
}

// Ctrl+C during a run, or a request to end the process (SIGTERM from
// `timeout`, `kill` or a shutdown; SIGHUP when the terminal goes), stops
// the probe and lets the restore finish, rather than leaving the blocks for
// the next run. A signal can only reach a flag of the process, so this one
// flag is the exception to keeping no state outside the app's objects; the
// guard sets it up for one run.
std::atomic<bool> interruptRequested{false};

// Only stores to the atomic flag. The probe polls this flag through settings.stopRequested.
extern "C" void OnInterrupt(int) { interruptRequested = true; }

#ifdef SIGHUP
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int kStopSignals[] = {SIGINT, SIGTERM};
#endif

class InterruptGuard {
 public:
  // Clears any flag left from an earlier run before installing the handler for each stop signal.
  // The handler each signal had before is kept so the destructor can put it back.
  InterruptGuard() {
    interruptRequested = false;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      previous_[i] = std::signal(kStopSignals[i], OnInterrupt);
    }
  }
  ~InterruptGuard() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      // A registration that failed returned SIG_ERR, which cannot be installed again, so that
      // signal gets the default action instead.
      std::signal(kStopSignals[i], previous_[i] == SIG_ERR ? SIG_DFL : previous_[i]);
    }
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void (*previous_[std::size(kStopSignals)])(int) = {};
};

bool Consented(const Options& options, std::istream* in, std::ostream& err) {
  if (options.yes) return true;
  // Without --yes and with no input stream, the answer is no. Otherwise only the exact line "yes"
  // counts, so "Yes", "y" or end of input refuse.
  if (!in) return false;
  err << "Type yes to go on: " << std::flush;
  std::string answer;
  std::getline(*in, answer);
  return answer == "yes";
}

std::string Announcement(const platform::DiskIdentity& disk, const JournalFile& journal,
                         const std::optional<capacity::ParsedJournal>& pending) {
  std::string what = disk.path;
  if (!disk.model.empty()) what += " (" + disk.model + ")";
  std::string text;
  // The sentence about an interrupted run needs a journal with a header and at least one saved
  // original. A pending journal without these gets only the usual notice.
  if (pending && pending->header && !pending->originals.empty()) {
    text += "An earlier verification of " + what +
            " was interrupted: " + std::to_string(pending->originals.size()) +
            " saved pieces of it wait in " + journal.Where() + " and go back first.\n";
  }
  text += "Zentrova will write test blocks to " + what +
          " and read them back, then put every block back as it was. Until then each "
          "original block is kept in " +
          journal.Where() + ".\n";
  return text;
}

}  // namespace

int VerifyCapacity(const Options& options, Startup& startup, std::istream* in, std::ostream& out,
                   std::ostream& err, Messages& messages) {
  const std::string& device = *options.verifyCapacity;
  MachineDisks machineDisks(startup, options.dataDir);
  platform::BlockDevices& disks = machineDisks.Disks();
  const std::optional<std::string> path = machineDisks.DiskNamed(device);
  const auto identity = path ? disks.Describe(*path) : std::nullopt;
  if (!identity) return Fail(options, messages, device + ": no such disk", kExitUsageError, out);

  std::string noFolder;
  const auto folder = machineDisks.PrepareFolder(noFolder);
  if (!folder) return Fail(options, messages, noFolder, kExitUsageError, out);
  JournalFile journal(JournalPathFor(*folder, *identity));
  // Read before the announcement, so the user learns that pieces of an interrupted run go back
  // before any new write.
  const auto pending = capacity::PendingJournal(journal);

  err << Announcement(*identity, journal, pending);
  if (!Consented(options, in, err)) {
    return Fail(options, messages,
                "nothing was written: writing to a disk needs consent (answer yes, or give --yes)",
                kExitUsageError, out);
  }
  platform::OpenedDisk opened = disks.OpenForWriting(*path);
  if (!opened.device) return Fail(options, messages, opened.message, kExitUsageError, out);

  capacity::ProbeSettings settings;
  settings.progress = [&err](const std::string& line) { err << line << '\n' << std::flush; };
  settings.stopRequested = [] { return interruptRequested.load(); };
  capacity::CapacityRun run;
  {
    // The guard lives only for this block, so a signal before consent or after the run reaches the
    // previous handlers.
    const InterruptGuard guard;
    run = capacity::VerifyOpenedDisk(opened, journal, pending.has_value(), settings);
  }
  // When the earlier run's blocks cannot be shown to be restored, the verdict and the service
  // report are skipped and the run exits as unfinished.
  if (capacity::EarlierRunUnproven(run)) {
    return Fail(options, messages,
                "the blocks of the interrupted run do not all read back as they were; "
                "the journal stays in " +
                    journal.Where(),
                kExitUnfinished, out);
  }

  // A failed restore comes before an unfinished run, and an unfinished run comes before a verdict
  // other than genuine. Only a finished, restored, genuine run exits with kExitDone.
  int code = kExitDone;
  if (!run.report.restore.ok()) {
    messages.Error("not every block reads back as it was; the journal stays in " + journal.Where() +
                   " and the next run on this disk tries again");
    code = kExitUnfinished;
  } else if (!run.report.finished) {
    messages.Error("the verification stopped: " + run.report.error);
    code = kExitUnfinished;
  } else if (run.report.result.verdict != capacity::Verdict::kGenuine) {
    code = kExitNotGenuine;
  }
  const ObservationOutcome told = ReportVerdictToService(options, startup, device, run);
  if (options.json) {
    nlohmann::json result;
    result["capacityVerification"] = CapacityJson(run);
    // sentToService appears only when a report was attempted. It is true when the report was sent
    // and false for any other outcome.
    if (told != ObservationOutcome::kNotSent) {
      result["capacityVerification"]["sentToService"] = told == ObservationOutcome::kSent;
    }
    AddFormatAndMessages(result, messages);
    out << result.dump(2) << '\n';
  } else {
    out << capacity::CapacityText(run) << ObservationLine(told);
  }
  return code;
}

}  // namespace zentrova::app
