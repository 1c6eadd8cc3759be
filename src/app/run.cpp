#include "app/run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "app/event_player.h"
#include "app/json_output.h"
#include "app/options.h"
#include "app/text_output.h"
#include "net/site_address.h"
#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "platform/curl_web.h"
#include "platform/linux/linux_platform.h"
#include "platform/sim/sim_machine.h"
#include "probes/program_images.h"
#include "service/embedded_web.h"
#include "ui/app_state.h"
#include "ui/dialog.h"
#include "ui/screen_record.h"

namespace zentrova::app {

namespace {

constexpr int kUsageError = 2;
constexpr int kOutputError = 1;

void ApplyNetSettings(const Options& options, net::NetState& net) {
  if (options.site) {
    if (auto setting = net::ReadSiteSetting(*options.site).setting) {
      net::ApplySiteSetting(net, *setting);
    }
  }
  if (options.offline) net.networkEnabled = false;
}

void ApplySwitches(const Options& options, core::Switches& switches) {
  switches.debug = options.debugLog;
  switches.dumpSelection = !options.dump.empty();
  for (const std::string& name : options.dump) {
    if (auto category = core::CategoryFromName(name)) {
      switches.categories[static_cast<std::size_t>(*category)] = true;
    }
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteTrace(const std::string& path,
                const std::vector<platform::sim::CommandRecord>& commands) {
  std::ofstream trace(path, std::ios::binary | std::ios::trunc);
  for (const auto& record : commands) trace << CommandJson(record).dump() << '\n';
  return static_cast<bool>(trace);
}

// The dialog over a screen record, as the command line runs it: every
// request is waited for before the next one is given.
class Session {
 public:
  Session(ui::AppState& state, platform::Platform& machine, platform::Web& web)
      : state_(state), dialog_(state, machine, web, screen_) {}

  StepView Start() {
    dialog_.Start();
    dialog_.WaitIdle();
    return Step("start");
  }

  StepView Play(const platform::sim::Event& event, platform::sim::SimMachine& machine) {
    PlayEvent(event, machine, dialog_, screen_);
    dialog_.WaitIdle();
    return Step(event.label);
  }

  // Each entry's report, as if the user selected the entries in turn.
  void PrintListAndReports(std::ostream& out) {
    const ui::Screen shown = screen_.screen();
    PrintDeviceList(shown.labels.at(ui::kListCaption).text, shown.list, out);
    if (shown.list.empty()) out << '\n' << TerminalText(shown.pane) << '\n';
    for (std::size_t i = 0; i < shown.list.size(); ++i) {
      screen_.UserSelects(static_cast<int>(i));
      dialog_.SelectEntry(shown.list[i]);
      dialog_.WaitIdle();
      PrintReport(shown.list[i], screen_.screen().pane, out);
    }
  }

 private:
  StepView Step(const std::string& after) {
    return {after,
            screen_.screen(),
            screen_.LinkTexts(),
            state_.ui.currentReport.Get(),
            state_.core.statusLog.text(),
            screen_.TakeEffects()};
  }

  ui::AppState& state_;
  ui::ScreenRecord screen_;
  ui::Dialog dialog_;
};

// Which letter is which device node and mount point on this machine.
void PrintDriveMap(const std::vector<platform::linux_backend::DriveMapEntry>& map,
                   std::ostream& out) {
  for (const auto& entry : map) {
    out << entry.letter << ": " << entry.node;
    if (!entry.mountPoint.empty()) out << " on " << entry.mountPoint;
    out << '\n';
  }
}

// The machine to inspect, and where its commands are recorded. `sim` is
// set for a machine file, whose events are played after the start-up.
// The folder of the controller program images: --images, else the
// ZENTROVA_IMAGES environment variable; none when neither is given.
std::optional<std::string> ImagesFolder(const Options& options) {
  if (options.images) return options.images;
  const char* fromEnvironment = std::getenv("ZENTROVA_IMAGES");
  if (fromEnvironment && *fromEnvironment) return std::string(fromEnvironment);
  return std::nullopt;
}

// Loads the images; every refused file is told on standard error, and the
// probes then leave out the downloads that need it.
void LoadProgramImages(const Options& options, probes::ImageSet& images, std::ostream& err) {
  const std::optional<std::string> folder = ImagesFolder(options);
  if (!folder) return;
  for (const std::string& problem : probes::LoadImages(*folder, images)) {
    err << "zentrova: warning: " << problem << '\n';
  }
}

struct Machine {
  platform::Platform& platform;
  const std::vector<platform::sim::CommandRecord>& commands;
  platform::sim::SimMachine* sim = nullptr;
};

int Inspect(const Options& options, const Machine& machine, std::ostream& out, std::ostream& err) {
  ui::AppState state;
  ApplySwitches(options, state.core.switches);
  ApplyNetSettings(options, state.net);
  LoadProgramImages(options, state.images, err);
  if (options.verbose) {
    state.core.diagnostics.SetWriter([&err](std::string_view line) {
      err << line;
      if (!line.ends_with('\n')) err << '\n';
    });
  }
  // A debug run starts the log file afresh with one line break.
  if (state.core.switches.debug) state.core.logFile.Append("", 0);

  // No --site: the service answers in-process from its shipped knowledge.
  platform::CurlWeb curl;
  service::EmbeddedWeb embedded;
  platform::Web& web = options.site ? static_cast<platform::Web&>(curl) : embedded;
  std::vector<StepView> steps;
  {
    Session session(state, machine.platform, web);
    steps.push_back(session.Start());
    try {
      if (machine.sim) {
        for (const platform::sim::Event& event : machine.sim->Events()) {
          steps.push_back(session.Play(event, *machine.sim));
        }
      }
    } catch (const platform::sim::MachineError& e) {
      err << "zentrova: " << e.what() << '\n';
      return kUsageError;
    }
    if (!options.json) session.PrintListAndReports(out);
  }

  if (options.trace && !WriteTrace(*options.trace, machine.commands)) {
    err << "zentrova: cannot write the trace file " << *options.trace << '\n';
  }
  if (options.json) {
    std::optional<std::string> logFile;
    if (state.core.switches.debug) logFile = ReadWholeFile(state.core.logFile.path());
    out << OutputJson(steps, state, state.usb.devices, machine.commands, logFile).dump(2) << '\n';
  }
  return 0;
}

// Inspects through the recorder, then writes what the machine answered to
// the capture file (opened first, so a path that cannot be written stops
// the run before the scan).
int InspectRecorded(const Options& options, platform::capture::RecordingPlatform& recorder,
                    platform::sim::SimMachine* sim, std::ostream& out, std::ostream& err) {
  std::ofstream capture;
  if (options.capture) {
    capture.open(*options.capture, std::ios::binary | std::ios::trunc);
    if (!capture) {
      err << "zentrova: cannot write the capture file " << *options.capture << '\n';
      return kOutputError;
    }
  }
  const int code = Inspect(options, {recorder, recorder.Commands(), sim}, out, err);
  if (!options.capture) return code;
  capture << platform::capture::MachineJson(recorder.Captured()).dump(2) << '\n';
  if (!capture.flush()) {
    err << "zentrova: cannot write the capture file " << *options.capture << '\n';
    return kOutputError;
  }
  return code;
}

// This computer, through the Linux backend.
int InspectThisMachine(const Options& options, std::ostream& out, std::ostream& err) {
  platform::linux_backend::LinuxPlatform system(
      platform::linux_backend::LinuxPlatform::RootFromEnvironment());
  system.LogicalDriveStrings();
  // The JSON output stays alone on standard output.
  PrintDriveMap(system.DriveMap(), options.json ? err : out);
  if (!system.CanSendVendorCommands()) {
    err << "zentrova: controller details need root: without CAP_SYS_RAWIO no vendor or ATA "
           "command reaches the drives, so only what sysfs tells is listed\n";
  }
  platform::capture::RecordingPlatform recorder(system);
  return InspectRecorded(options, recorder, nullptr, out, err);
}


}  // namespace

int RunZentrova(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.options) {
    out << parsed.out;
    err << parsed.err;
    return parsed.exitCode;
  }
  const Options& options = *parsed.options;
  if (!options.machine) return InspectThisMachine(options, out, err);

  std::unique_ptr<platform::sim::SimMachine> machine;
  try {
    machine = platform::sim::SimMachine::FromFile(*options.machine);
  } catch (const platform::sim::MachineError& e) {
    err << "zentrova: " << e.what() << '\n';
    return kUsageError;
  }
  if (options.capture) {
    platform::capture::RecordingPlatform recorder(*machine);
    return InspectRecorded(options, recorder, machine.get(), out, err);
  }
  return Inspect(options, {*machine, machine->Commands(), machine.get()}, out, err);
}

}  // namespace zentrova::app
