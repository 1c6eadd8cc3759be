#include "app/startup.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <sstream>

#include "app/machine_file.h"
#include "app/watched_web.h"
#include "core/switches.h"
#include "core/version.h"
#include "net/net_state.h"
#include "net/site_address.h"
#include "platform/utf8_path.h"
#include "platform/web/http_web.h"
#include "platform/windows/wininet_web.h"
#ifdef _WIN32
#include "platform/windows/live_platform.h"
#endif
#include "probes/dump_categories.h"
#include "probes/program_images.h"
#include "service/embedded_web.h"

namespace zentrova::app {

namespace {

std::string CategoryList() {
  std::string out;
  for (std::string_view name : probes::CategoryNames()) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

#ifdef _WIN32
// This computer, through the Windows backend over the real calls.
std::unique_ptr<ThisComputer> OpenThisComputer() { return platform::windows::MakeLivePlatform(); }

// The letters are the system's own: there is nothing to map.
void PrintDriveMapOf(ThisComputer&, std::ostream&) {}
VolumePlaces VolumePlacesOf(ThisComputer&) { return {}; }
#else
// This computer, through the Linux backend.
std::unique_ptr<ThisComputer> OpenThisComputer() {
  return std::make_unique<platform::linux_backend::LinuxPlatform>(
      platform::linux_backend::LinuxPlatform::RootFromEnvironment());
}

// Which letter is which device node and mount point on this machine.
void PrintDriveMapOf(ThisComputer& system, std::ostream& out) {
  for (const auto& entry : system.DriveMap()) {
    out << entry.letter << ": " << entry.node;
    if (!entry.mountPoint.empty()) out << " on " << entry.mountPoint;
    out << '\n';
  }
}

VolumePlaces VolumePlacesOf(ThisComputer& system) {
  VolumePlaces places;
  for (const auto& entry : system.DriveMap()) {
    places[entry.letter] = {entry.node, entry.disk, entry.mountPoint};
  }
  return places;
}
#endif

void ApplySwitches(const SharedOptions& options, core::Switches& switches) {
  switches.debug = options.debugLog;
  switches.dumpSelection = !options.dump.empty();
  for (const std::string& name : options.dump) {
    if (auto category = probes::CategoryFromName(name)) switches.Select(*category);
  }
}

void ApplyNetSettings(const SharedOptions& options, net::NetState& net) {
  if (options.site) {
    if (auto setting = net::ReadSiteSetting(*options.site).setting) {
      net::ApplySiteSetting(net, *setting);
    }
  }
  if (options.offline) net.networkEnabled = false;
}

// The folder of the controller program images: --images, else the
// ZENTROVA_IMAGES environment variable; none when neither is given.
std::optional<std::string> ImagesFolder(const SharedOptions& options) {
  if (options.images) return options.images;
  const char* fromEnvironment = std::getenv("ZENTROVA_IMAGES");
  if (fromEnvironment && *fromEnvironment) return std::string(fromEnvironment);
  return std::nullopt;
}

#ifdef _WIN32
// CLI11's checks of a file or folder name with the same texts, by the
// name's UTF-8 path: CLI11 would read it in the ANSI code page.
CLI::Validator Existing(bool directory) {
  return CLI::Validator(
      [directory](const std::string& name) -> std::string {
        std::error_code error;
        const auto status = std::filesystem::status(platform::PathOf(name), error);
        const char* what = directory ? "Directory" : "File";
        if (!std::filesystem::exists(status)) return std::string(what) + " does not exist: " + name;
        if (std::filesystem::is_directory(status) != directory) {
          return std::string(what) + " is actually a " + (directory ? "file" : "directory") + ": " +
                 name;
        }
        return {};
      },
      directory ? "DIR" : "FILE");
}
#else
CLI::Validator Existing(bool directory) {
  return directory ? CLI::Validator(CLI::ExistingDirectory) : CLI::Validator(CLI::ExistingFile);
}
#endif

}  // namespace

void AddSharedOptions(CLI::App& cli, SharedOptions& options) {
  cli.set_version_flag("--version", cli.get_name() + " " + std::string(core::kVersion));
  cli.add_option("--machine", options.machine,
                 "Inspect a machine file (simulated or captured) instead of this computer")
      ->check(Existing(false))
      ->option_text("FILE");
  cli.add_flag("--debug-log", options.debugLog,
               "Write the diagnostic log file Zentrova.dat in the current directory");
  cli.add_option("--dump", options.dump,
                 "Dump the commands of these categories to the log file: " + CategoryList())
      ->option_text("CATEGORY[,CATEGORY...]")
      ->delimiter(',')
      // One value each time (a list within it): a DEVICE after it stays a DEVICE.
      ->allow_extra_args(false)
      ->check([](const std::string& name) {
        return probes::CategoryFromName(name) ? std::string()
                                              : "unknown dump category '" + name + "'";
      });
  cli.add_option("--site", options.site,
                 "Ask the shared web service at this address, http://www.HOST[:PORT]/, for what "
                 "it knows of the devices (their identity and serial numbers are sent to it). "
                 "Without --site, Zentrova's own built-in knowledge answers and nothing leaves "
                 "this computer")
      ->check([](const std::string& text) { return net::ReadSiteSetting(text).error; })
      ->option_text("URL");
  cli.add_flag("--offline", options.offline,
               "Send no request to any web service, the built-in one included");
  cli.add_option("--images", options.images,
                 "Load the controller program images (sss.bin, is902c.bin, is916.bin, "
                 "is902e.bin) from DIR; default: the ZENTROVA_IMAGES environment variable")
      ->check(Existing(true))
      ->option_text("DIR");
  cli.add_flag("--via-windows-api", options.viaWindowsApi,
               "Replay the machine file through the Windows backend over an emulated Windows, "
               "to check that the Windows code path gives what the simulated machine gives")
      ->needs("--machine");
  cli.add_flag("--no-history", options.noHistory,
               "Keep no health history of the inspected disks (by default each inspection of a "
               "disk with a serial number is added to history.db in the data folder; with "
               "--machine only when --data-dir is given)");
  cli.add_flag("--not-elevated", options.notElevated,
               "With --via-windows-api: the emulated Windows runs the program without "
               "administrator rights, as a standard user's prompt does")
      ->needs("--via-windows-api");
}

ParseOutcome ParseArguments(CLI::App& cli, const std::vector<std::string>& args) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  ParseOutcome outcome;
  try {
    cli.parse(reversed);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    outcome.exitCode = cli.exit(e, out, err) == 0 ? kExitDone : kExitUsageError;
    outcome.out = out.str();
    outcome.err = err.str();
    // Every error names the program, as the program's own errors do.
    if (!outcome.err.empty()) outcome.err = cli.get_name() + ": " + outcome.err;
    outcome.error = e.what();
    return outcome;
  }
  outcome.run = true;
  return outcome;
}

// A site given: the shared service over HTTP (WinINet on Windows, libcurl
// elsewhere). Without one, the service answers in-process from its
// shipped knowledge, and nothing leaves the machine.
std::unique_ptr<platform::Web> MakeWeb(const SharedOptions& options) {
#ifdef _WIN32
  if (options.site) return platform::windows::MakeLiveWeb();
#else
  if (options.site) return platform::MakeHttpWeb();
#endif
  return std::make_unique<service::EmbeddedWeb>();
}

Startup::Startup(const SharedOptions& options, platform::Files& files)
    : options_(options), files_(files), state_(std::make_unique<ui::AppState>()) {
  web_ = MakeWeb(options);
  if (options.site) {
    auto watched = std::make_unique<WatchedWeb>(std::move(web_));
    watchedWeb_ = watched.get();
    web_ = std::move(watched);
  }
  if (options.machine) {
    sim_ = LoadMachineFile(*options.machine);
    if (options.viaWindowsApi) {
      // The requests go through the backend's WinINet client too; the
      // emulated Windows hands them to the web of the options, and a
      // physical drive's block reads and writes to the machine's disks.
      platform::windows::Faults faults;
      faults.notElevated = options.notElevated;
      windows_ = std::make_unique<platform::windows::EmulatedWindows>(*sim_, std::move(faults),
                                                                      web_.get(), &sim_->Disks());
      windowsBackend_ = std::make_unique<platform::windows::WindowsPlatform>(*windows_);
      windowsWeb_ = std::make_unique<platform::windows::WinInetWeb>(*windows_);
    }
  } else {
    system_ = OpenThisComputer();
  }
}

bool Startup::RightsAreAdministrators() const {
#ifdef _WIN32
  return true;
#else
  return windows_ != nullptr;
#endif
}

void Startup::PrintDriveMap(std::ostream& out) {
  if (system_) PrintDriveMapOf(*system_, out);
}

VolumePlaces Startup::Places() {
  if (!system_ || sim_) return {};
  return VolumePlacesOf(*system_);
}

platform::Platform& Startup::machine() {
  if (windowsBackend_) return *windowsBackend_;
  if (sim_) return *sim_;
  return *system_;
}

void Startup::PrepareState(std::string_view program, std::ostream& err) {
  PrepareState(
      [&](const std::string& problem) { err << program << ": warning: " << problem << '\n'; });
}

void Startup::PrepareState(const std::function<void(const std::string&)>& warn) {
  ApplySwitches(options_, state_->core.switches);
  ApplyNetSettings(options_, state_->net);
  state_->core.logFile = core::LogFile(files_);
  // A debug run starts the log file afresh with one line break.
  if (state_->core.switches.debug) state_->core.logFile.Append("", core::LogMode::kStartAfresh);
  // Every refused image is told; the probes then leave out the downloads
  // that need it.
  if (const std::optional<std::string> folder = ImagesFolder(options_)) {
    for (const std::string& problem : probes::LoadImages(files_, *folder, state_->images)) {
      warn(problem);
    }
  }
}

void Startup::Replay(std::unique_ptr<platform::sim::SimMachine> capture, std::string_view program,
                     std::ostream& err) {
  // The capture is replayed as it is: no Windows backend over the old machine.
  windowsWeb_.reset();
  windowsBackend_.reset();
  windows_.reset();
  sim_ = std::move(capture);
  state_ = std::make_unique<ui::AppState>();
  PrepareState(program, err);
}

}  // namespace zentrova::app
