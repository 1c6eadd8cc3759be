#include "app/run.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "app/json_output.h"
#include "app/options.h"
#include "app/text_output.h"
#include "ata/grouping.h"
#include "net/site_address.h"
#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "platform/linux/linux_platform.h"
#include "platform/sim/sim_machine.h"
#include "ui/app_state.h"
#include "ui/scan_steps.h"
#include "usb/usb_walk.h"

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

// Which letter is which device node and mount point on this machine.
void PrintDriveMap(const std::vector<platform::linux_backend::DriveMapEntry>& map,
                   std::ostream& out) {
  for (const auto& entry : map) {
    out << entry.letter << ": " << entry.node;
    if (!entry.mountPoint.empty()) out << " on " << entry.mountPoint;
    out << '\n';
  }
}

int Inspect(const Options& options, platform::Platform& machine,
            const std::vector<platform::sim::CommandRecord>& commands, std::ostream& out,
            std::ostream& err);

// Inspects through the recorder, then writes what the machine answered to
// the capture file (opened first, so a path that cannot be written stops
// the run before the scan).
int InspectRecorded(const Options& options, platform::capture::RecordingPlatform& recorder,
                    std::ostream& out, std::ostream& err) {
  std::ofstream capture;
  if (options.capture) {
    capture.open(*options.capture, std::ios::binary | std::ios::trunc);
    if (!capture) {
      err << "zentrova: cannot write the capture file " << *options.capture << '\n';
      return kOutputError;
    }
  }
  const int code = Inspect(options, recorder, recorder.Commands(), out, err);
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
  return InspectRecorded(options, recorder, out, err);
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
    return InspectRecorded(options, recorder, out, err);
  }
  return Inspect(options, *machine, machine->Commands(), out, err);
}

namespace {

int Inspect(const Options& options, platform::Platform& machine,
            const std::vector<platform::sim::CommandRecord>& commands, std::ostream& out,
            std::ostream& err) {
  ui::AppState state;
  ApplySwitches(options, state.core.switches);
  ApplyNetSettings(options, state.net);
  if (options.verbose) {
    state.core.diagnostics.SetWriter([&err](std::string_view line) {
      err << line;
      if (!line.ends_with('\n')) err << '\n';
    });
  }
  // A debug run starts the log file afresh with one line break.
  if (state.core.switches.debug) state.core.logFile.Append("", 0);

  state.core.statusLog.Empty();
  ui::ScanDrives(state, machine);
  ata::GroupDriveRows(state.core.table, machine);
  const std::vector<std::string> usbDevices =
      usb::WalkUsbDevices(state.usb, machine, state.core.diagnostics);
  std::vector<StepView> steps{{"start", state.core.statusLog.text()}};

  if (options.trace && !WriteTrace(*options.trace, commands)) {
    err << "zentrova: cannot write the trace file " << *options.trace << '\n';
  }
  if (options.json) {
    std::optional<std::string> logFile;
    if (state.core.switches.debug) logFile = ReadWholeFile(state.core.logFile.path());
    out << OutputJson(steps, state, usbDevices, commands, logFile).dump(2) << '\n';
  } else {
    PrintTable(state.core.table, out);
    PrintStatusLog(state.core.statusLog.text(), out);
  }
  return 0;
}

}  // namespace

}  // namespace zentrova::app
