#include "app/verify_capacity.h"

#include <atomic>
#include <csignal>
#include <random>

#include "app/capacity_observation.h"
#include "app/capacity_report.h"
#include "app/journal_file.h"
#include "app/json_envelope.h"
#include "platform/drive_choice.h"
#include "platform/physical_drive.h"
#include "platform/utf8_path.h"
#include "platform/windows/windows_disks.h"

#ifdef _WIN32
#include "platform/windows/live_platform.h"
#else
#include "platform/linux/linux_disks.h"
#endif

namespace zentrova::app {

namespace {

int Fail(const Options& options, Messages& messages, std::string text, int code,
         std::ostream& out) {
  messages.Error(std::move(text));
  if (options.json) out << ErrorJson(messages, code).dump(2) << '\n';
  return code;
}

// The disk a DEVICE names on a machine of drive letters: a drive letter's
// physical drive, or a physical drive's own name.
std::optional<std::string> DiskOfMachine(const std::string& device, platform::Platform& machine) {
  if (device.rfind("\\\\.\\", 0) == 0) return device;
  if (device.rfind("PHYSICALDRIVE", 0) == 0) return "\\\\.\\" + device;
  const auto letter = platform::DriveLetterOf(device);
  if (!letter) return std::nullopt;
  const platform::Handle h =
      machine.Open(std::string("\\\\.\\") + *letter + ":", platform::Access::kQuery);
  if (h == platform::kInvalidHandle) return std::nullopt;
  const auto number = machine.GetDeviceNumber(h);
  machine.Close(h);
  if (!number) return std::nullopt;
  return platform::PhysicalDrivePath(number->deviceNumber);
}

// Ctrl+C during a run stops the probe and lets the restore finish, rather
// than leaving the blocks for the next run. A signal can only reach a flag
// of the process, so this one flag is the exception to keeping no state
// outside the app's objects; the guard sets it up for one run.
std::atomic<bool> interruptRequested{false};

extern "C" void OnInterrupt(int) { interruptRequested = true; }

class InterruptGuard {
 public:
  InterruptGuard() : previous_(std::signal(SIGINT, OnInterrupt)) { interruptRequested = false; }
  ~InterruptGuard() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void (*previous_)(int);
};

std::uint64_t NewKey() {
  std::random_device random;
  std::uint64_t key = 0;
  while (key == 0) key = (std::uint64_t{random()} << 32) ^ random();
  return key;
}

bool Consented(const Options& options, std::istream* in, std::ostream& err) {
  if (options.yes) return true;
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
  // The disks of the machine the program looks at: the simulated machine's,
  // the emulated Windows' (the Windows backend over the simulated
  // machine), or this computer's.
  std::unique_ptr<platform::BlockDevices> ownDisks;
  platform::BlockDevices* disks = nullptr;
  std::optional<std::string> path;
  if (platform::windows::EmulatedWindows* windows = startup.emulatedWindows()) {
    disks = (ownDisks = std::make_unique<platform::windows::WindowsDisks>(*windows)).get();
    path = DiskOfMachine(device, startup.machine());
  } else if (platform::sim::SimMachine* sim = startup.sim()) {
    disks = &sim->Disks();
    path = DiskOfMachine(device, startup.machine());
  } else {
#ifdef _WIN32
    disks = (ownDisks = platform::windows::MakeLiveDisks()).get();
    path = DiskOfMachine(device, startup.machine());
#else
    disks = (ownDisks = std::make_unique<platform::linux_backend::LinuxDisks>()).get();
    path = device;
#endif
  }
  const auto identity = path ? disks->Describe(*path) : std::nullopt;
  if (!identity) return Fail(options, messages, device + ": no such disk", kExitUsageError, out);

  const std::filesystem::path folder =
      options.dataDir ? platform::PathOf(*options.dataDir) : DefaultDataFolder();
  std::error_code ec;
  if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec)) {
    return Fail(options, messages,
                "no folder for the journal" +
                    (folder.empty() ? "" : " (" + folder.string() + ": " + ec.message() + ")") +
                    ": give one with --data-dir",
                kExitUsageError, out);
  }
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  JournalFile journal(JournalPathFor(folder, *identity));
  const auto pending = capacity::PendingJournal(journal);

  err << Announcement(*identity, journal, pending);
  if (!Consented(options, in, err)) {
    return Fail(options, messages,
                "nothing was written: writing to a disk needs consent (answer yes, or give --yes)",
                kExitUsageError, out);
  }
  platform::OpenedDisk opened = disks->OpenForWriting(*path);
  if (!opened.device) return Fail(options, messages, opened.message, kExitUsageError, out);

  CapacityRun run;
  run.disk = opened.identity;
  if (pending) {
    capacity::Tally tally;
    capacity::CountedDisk counted(*opened.device, tally);
    run.recovery = capacity::RecoverInterruptedRun(counted, journal, opened.identity);
    if (run.recovery->kind == capacity::Recovery::Kind::kUnproven) {
      return Fail(options, messages,
                  "the blocks of the interrupted run do not all read back as they were; "
                  "the journal stays in " +
                      journal.Where(),
                  kExitUnfinished, out);
    }
  }
  capacity::ProbeSettings settings;
  settings.key = NewKey();
  settings.progress = [&err](const std::string& line) { err << line << '\n'; };
  settings.stopRequested = [] { return interruptRequested.load(); };
  {
    const InterruptGuard guard;
    run.report = capacity::VerifyDisk(*opened.device, journal, opened.identity, settings);
  }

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
    if (told != ObservationOutcome::kNotSent) {
      result["capacityVerification"]["sentToService"] = told == ObservationOutcome::kSent;
    }
    AddFormatAndMessages(result, messages);
    out << result.dump(2) << '\n';
  } else {
    out << CapacityText(run) << ObservationLine(told);
  }
  return code;
}

}  // namespace zentrova::app
