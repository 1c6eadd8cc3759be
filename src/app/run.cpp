#include "app/run.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "app/device_json.h"
#include "app/drive_selection.h"
#include "app/event_label.h"
#include "app/event_player.h"
#include "app/failure_notes.h"
#include "app/health_exit.h"
#include "app/history_file.h"
#include "app/history_listing.h"
#include "app/json_envelope.h"
#include "app/json_output.h"
#include "app/machine_disks.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/progress_line.h"
#include "app/startup.h"
#include "app/text_output.h"
#include "app/verify_capacity.h"
#include "app/watched_web.h"
#include "core/scan_progress.h"
#include "core/text.h"
#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "platform/disk_files.h"
#include "platform/sim/sim_machine.h"
#include "ui/app_state.h"
#include "ui/dialog.h"
#include "ui/screen_record.h"

namespace zentrova::app {

namespace {

platform::WriteResult WriteTrace(platform::Files& files, const std::string& path,
                                 const std::vector<platform::sim::CommandRecord>& commands) {
  std::string lines;
  for (const auto& record : commands) lines += CommandJson(record).dump() + '\n';
  return files.Write(path, lines, platform::WriteMode::kReplace);
}

// The dialog over a screen record, as the command line runs it: every
// request is waited for before the next one is given.
class Session {
 public:
  // `progress`: where the scan's progress shows while a request runs;
  // `capacity`: the disks a capacity verification may write.
  // `history`: where the disks' health history is kept.
  Session(ui::AppState& state, platform::Platform& machine, platform::Web& web,
          ProgressLine* progress, ui::CapacityAccess& capacity, ui::HistoryAccess& history)
      : state_(state),
        progress_(progress),
        dialog_(state, machine, web, screen_, &capacity, &history) {}

  StepView Start() {
    dialog_.Start();
    Wait();
    return Step("start");
  }

  StepView Play(const platform::sim::Event& event, platform::sim::SimMachine& machine) {
    PlayEvent(event, machine, dialog_, screen_);
    Wait();
    return Step(EventLabel(event));
  }

  // Each entry's report, as if the user selected the entries in turn;
  // each entry with its disk node of `nodes`.
  void PrintListAndReports(std::ostream& out, const DiskNodes& nodes) {
    const ui::Screen shown = screen_.screen();
    std::vector<std::string> entries;
    for (const std::string& entry : shown.list) entries.push_back(WithDiskNode(entry, nodes));
    PrintDeviceList(shown.labels.at(ui::kListCaption).text, entries, out);
    if (shown.list.empty()) out << '\n' << TerminalText(shown.pane) << '\n';
    SelectEach(shown.list, [&](const std::string& entry, const std::string& pane) {
      PrintReport(WithDiskNode(entry, nodes), pane, out);
      PrintDeviceCapacity(state_, entry, out);
    });
  }

  // The same reports, by the letter of their entry, for the output's
  // devices. The output stays as the scan and the events left it: the
  // selections write nothing to the log file, and the texts of the table
  // that a report tidies as it shows them are put back.
  std::map<char, std::string> EntryReports() {
    const bool debug = std::exchange(state_.core.switches.debug, false);
    const core::DriveTable table = state_.core.table;
    std::map<char, std::string> reports;
    SelectEach(screen_.screen().list, [&](const std::string& entry, const std::string& pane) {
      if (entry.size() >= 2) reports[entry[1]] = pane;
    });
    state_.core.table = table;
    state_.core.switches.debug = debug;
    return reports;
  }

 private:
  template <typename Shown>
  void SelectEach(const std::vector<std::string>& entries, Shown shown) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      screen_.UserSelects(static_cast<int>(i));
      dialog_.SelectEntry(entries[i]);
      Wait();
      shown(entries[i], screen_.screen().pane);
    }
  }

  void Wait() {
    if (!progress_) return dialog_.WaitIdle();
    const std::chrono::milliseconds poll(kProgressPollMs);
    while (!dialog_.WaitIdleFor(poll)) {
      progress_->Show(core::ProgressText(state_.core.progress.Snapshot(core::ScanClock::now())));
    }
    progress_->Show("");
  }

  StepView Step(const std::string& after) {
    return {after,
            screen_.screen(),
            screen_.LinkTexts(),
            state_.ui.currentReport.Get(),
            state_.core.statusLog.text(),
            screen_.TakeEffects()};
  }

  ui::AppState& state_;
  ProgressLine* progress_;
  ui::ScreenRecord screen_;
  ui::Dialog dialog_;
};

// The machine to inspect, and where its commands are recorded. `sim` is
// set for a machine file, whose events are played after the start-up.
struct Machine {
  platform::Platform& platform;
  const std::vector<platform::sim::CommandRecord>& commands;
  platform::sim::SimMachine* sim = nullptr;
};

// With --json, an error that ends the run is told on standard output too,
// in an object of its own.
int Fail(const Options& options, Messages& messages, std::string text, int code,
         std::ostream& out) {
  messages.Error(std::move(text));
  if (options.json) out << ErrorJson(messages, code).dump(2) << '\n';
  return code;
}

// The web service of --site that could not be reached, said once.
void TellWebFailures(const Startup& startup, Messages& messages) {
  const WatchedWeb* web = startup.watchedWeb();
  const std::optional<WebFailures> failures = web ? web->Failures() : std::nullopt;
  if (!failures) return;
  messages.Warning(
      core::Format("the web service of --site did not answer (%zu %s failed, the "
                   "first: %s); the reports lack what it adds",
                   failures->count, failures->count == 1 ? "request" : "requests",
                   failures->firstError.c_str()));
}

int Inspect(const Options& options, Startup& startup, const Machine& machine, std::ostream& out,
            std::ostream& err, Messages& messages) {
  startup.PrepareState([&messages](const std::string& problem) { messages.Warning(problem); });
  ui::AppState& state = startup.state();
  if (options.verbose) {
    state.core.diagnostics.SetWriter([&err](std::string_view line) {
      err << line;
      if (!line.ends_with('\n')) err << '\n';
    });
  }

  std::vector<StepView> steps;
  std::map<char, std::string> reports;
  std::vector<std::string> historyProblems;
  HistoryFile history(
      HistoryFolder(options, options.dataDir),
      [&historyProblems](const std::string& problem) { historyProblems.push_back(problem); });
  {
    ProgressLine progress(err);
    MachineDisks disks(startup, options.dataDir);
    Session session(state, machine.platform, startup.web(),
                    options.progressLine ? &progress : nullptr, disks, history);
    steps.push_back(session.Start());
    try {
      if (machine.sim) {
        for (const platform::sim::Event& event : machine.sim->Events()) {
          steps.push_back(session.Play(event, *machine.sim));
        }
      }
    } catch (const platform::sim::MachineError& e) {
      return Fail(options, messages, e.what(), kExitUsageError, out);
    }
    if (!options.json && !options.history) {
      session.PrintListAndReports(out,
                                  startup.system() ? DiskNodesOf(*startup.system()) : DiskNodes{});
    }
    if (options.json) reports = session.EntryReports();
  }

  std::vector<DiskHistory> histories;
  if (options.history) histories = InspectedHistories(state, history);
  if (options.history && !options.json) PrintHistories(histories, out);
  for (const std::string& problem : historyProblems) messages.Warning(problem);
  const RightsAdvice advice =
      startup.RightsAreAdministrators() ? RightsAdvice::kAdministrator : RightsAdvice::kRoot;
  for (const std::string& note : FailureNotes(machine.commands, advice)) messages.Note(note);
  if (options.trace) {
    if (auto written = WriteTrace(startup.files(), *options.trace, machine.commands); !written) {
      messages.Warning("cannot write the trace file " + *options.trace + ": " + written.error);
    }
  }
  TellWebFailures(startup, messages);
  if (options.json) {
    std::optional<std::string> logFile;
    if (state.core.switches.debug) logFile = state.core.logFile.Read();
    nlohmann::json json = OutputJson(steps, state, state.usb.devices, machine.commands, logFile);
    const std::vector<platform::sim::NvmeCommandRecord> none;
    const auto& nvmeCommands = machine.sim ? machine.sim->NvmeCommands() : none;
    if (!nvmeCommands.empty()) {
      json["nvmeCommands"] = nlohmann::json::array();
      for (const auto& record : nvmeCommands) {
        json["nvmeCommands"].push_back(NvmeCommandJson(record));
      }
    }
    if (auto elapsed = DriveElapsedJson(machine.commands, nvmeCommands); !elapsed.empty()) {
      json["elapsedMs"] = std::move(elapsed);
    }
    nlohmann::json devices = DevicesJson(state, startup.Places());
    AddDeviceReports(devices, reports);
    if (!devices.empty()) json["devices"] = std::move(devices);
    if (options.history) json["history"] = HistoriesJson(histories);
    AddFormatAndMessages(json, messages);
    out << json.dump(2) << '\n';
  }
  return options.healthExit ? kExitDone | HealthExitBits(state) : kExitDone;
}

// `--capture -`: the machine file goes to standard output, alone.
bool CapturesToOutput(const Options& options) { return options.capture == kCaptureToOutput; }

// Where the device list, the reports, the JSON output and the drive map go:
// standard error when standard output carries the capture.
std::ostream& ShownOn(const Options& options, std::ostream& out, std::ostream& err) {
  return CapturesToOutput(options) ? err : out;
}

// Inspects through the recorder, then writes what the machine answered to
// the capture file (opened first, so a path that cannot be written stops
// the run before the scan) or to standard output.
int InspectRecorded(const Options& options, Startup& startup,
                    platform::capture::RecordingPlatform& recorder, std::ostream& out,
                    std::ostream& err, Messages& messages) {
  platform::Files& files = startup.files();
  const bool toFile = options.capture && !CapturesToOutput(options);
  const auto cannotWrite = [&](const platform::WriteResult& written) {
    return Fail(options, messages,
                "cannot write the capture file " + *options.capture + ": " + written.error,
                kExitOutputError, ShownOn(options, out, err));
  };
  if (toFile) {
    if (auto written = files.Write(*options.capture, "", platform::WriteMode::kReplace); !written) {
      return cannotWrite(written);
    }
  }
  const int code = Inspect(options, startup, {recorder, recorder.Commands(), startup.sim()},
                           ShownOn(options, out, err), err, messages);
  if (!options.capture) return code;
  const std::string machineFile =
      platform::capture::MachineJson(recorder.Captured()).dump(2) + '\n';
  if (!toFile) {
    out << machineFile << std::flush;
    return out ? code : kExitOutputError;
  }
  if (auto written = files.Write(*options.capture, machineFile, platform::WriteMode::kReplace);
      !written) {
    messages.Error("cannot write the capture file " + *options.capture + ": " + written.error);
    return kExitOutputError;
  }
  return code;
}

// Every handle the Windows backend opened on the emulated Windows must be
// closed by the end of the run.
void WarnOfOpenHandles(const platform::windows::EmulatedWindows* windows, std::ostream& err) {
  if (!windows) return;
  if (const std::size_t open = windows->OpenHandles()) {
    err << "zentrova: warning: the Windows backend left " << open
        << " handles open on the emulated Windows\n";
  }
}

// This computer, through its backend.
int InspectThisMachine(const Options& options, Startup& startup, std::ostream& out,
                       std::ostream& err, Messages& messages) {
  ThisComputer& system = *startup.system();
  system.LogicalDriveStrings();
  const DriveSelection selection = SelectOnThisComputer(options.devices, system);
  if (selection.refusal) {
    return Fail(options, messages, *selection.refusal, kExitUsageError, ShownOn(options, out, err));
  }
  // The JSON output stays alone on standard output.
  startup.PrintDriveMap(options.json ? err : ShownOn(options, out, err));
  platform::capture::RecordingPlatform recorder(selection.Of(system));
  return InspectRecorded(options, startup, recorder, out, err, messages);
}

// Options that cannot be read: CLI11's text on standard error, and with
// --json the error in JSON too.
int RefuseOptions(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err) {
  out << parsed.out;
  err << parsed.err;
  if (parsed.json && parsed.exitCode != kExitDone) {
    std::ostringstream unused;
    Messages messages(unused, "zentrova");
    messages.Error(parsed.error);
    out << ErrorJson(messages, parsed.exitCode).dump(2) << '\n';
  }
  return parsed.exitCode;
}

}  // namespace

int RunZentrova(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                platform::Files& files, bool errIsTerminal, std::istream* in) {
  ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.options) return RefuseOptions(parsed, out, err);
  parsed.options->progressLine = ShowsProgressLine(errIsTerminal, parsed.options->verbose);
  const Options& options = *parsed.options;
  Messages messages(err, "zentrova");
  if (options.history && !HistoryFolder(options, options.dataDir)) {
    return Fail(options, messages,
                "--history has no history to read: with --machine give the folder of one with "
                "--data-dir",
                kExitUsageError, out);
  }
  std::unique_ptr<Startup> startup;
  try {
    startup = std::make_unique<Startup>(options, files);
  } catch (const platform::sim::MachineError& e) {
    return Fail(options, messages, e.what(), kExitUsageError, ShownOn(options, out, err));
  }
  if (options.verifyCapacity) {
    return VerifyCapacity(options, *startup, in, out, err, messages);
  }
  platform::sim::SimMachine* machine = startup->sim();
  if (!machine) return InspectThisMachine(options, *startup, out, err, messages);
  const DriveSelection selection = SelectOnMachine(options.devices, *machine, startup->machine());
  if (selection.refusal) {
    return Fail(options, messages, *selection.refusal, kExitUsageError, out);
  }
  platform::Platform& inspected = selection.Of(startup->machine());
  int code = kExitDone;
  // Without administrator rights the emulated Windows refuses requests
  // before they reach the machine: the trace and the notes are then what
  // the backend answered, as on this computer.
  if (options.capture || options.notElevated) {
    platform::capture::RecordingPlatform recorder(inspected);
    code = InspectRecorded(options, *startup, recorder, out, err, messages);
  } else {
    code =
        Inspect(options, *startup, {inspected, machine->Commands(), machine}, out, err, messages);
  }
  WarnOfOpenHandles(startup->emulatedWindows(), err);
  return code;
}

int RunZentrova(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool errIsTerminal, std::istream* in) {
  platform::DiskFiles currentDirectory;
  return RunZentrova(args, out, err, currentDirectory, errIsTerminal, in);
}

}  // namespace zentrova::app
