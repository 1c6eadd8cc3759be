#pragma once
// The start of both front ends, `zentrova` and `zentrova-gui`, in one
// place: the options they share, the machine to inspect (a machine file or
// this computer), the web client and the process-wide state set from the
// options, with the log file and the controller program images reached
// through the boundary's files.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/device_json.h"
#include "app/watched_web.h"
#include "platform/files.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "platform/linux/linux_platform.h"
#endif
#include "platform/sim/sim_machine.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/windows_platform.h"
#include "ui/app_state.h"

namespace CLI {
class App;
}

namespace zentrova::app {

// The backend of this computer. The Windows build has none yet: without
// --machine it refuses to start (startup.cpp).
#ifdef _WIN32
using ThisComputer = platform::Platform;
#else
using ThisComputer = platform::linux_backend::LinuxPlatform;
#endif

// Exit codes both programs share.
inline constexpr int kExitDone = 0;
inline constexpr int kExitOutputError = 1;  // an output file cannot be written
inline constexpr int kExitUsageError = 2;   // bad options, or a machine file that cannot be used

// The options of both programs: what to inspect and how. Each front end
// adds its own output options.
struct SharedOptions {
  std::optional<std::string> machine;  // --machine FILE
  bool debugLog = false;               // --debug-log
  std::vector<std::string> dump;       // --dump CATEGORY[,CATEGORY...]
  std::optional<std::string> site;     // --site URL (checked: an http address of a www. host)
  bool offline = false;                // --offline
  std::optional<std::string> images;   // --images DIR (else $ZENTROVA_IMAGES)
  bool viaWindowsApi = false;          // --via-windows-api (with --machine)
  bool noHistory = false;              // --no-history (history_file.h)
  bool notElevated = false;            // --not-elevated (with --via-windows-api)
};

// Adds the shared options, and --version, to a program's command line.
void AddSharedOptions(CLI::App& cli, SharedOptions& options);

// The outcome of reading a command line into `cli`'s options: whether to
// run, or the exit code with the text to show (help and version on
// standard output, errors on standard error).
struct ParseOutcome {
  bool run = false;
  int exitCode = kExitDone;
  std::string out;
  std::string err;    // "zentrova: <error>\nRun with --help for more information.\n"
  std::string error;  // the error alone
};
ParseOutcome ParseArguments(CLI::App& cli, const std::vector<std::string>& args);

// The web client of both programs: the shared service of --site, or the
// service in-process.
std::unique_ptr<platform::Web> MakeWeb(const SharedOptions& options);

// Everything a front end starts with. The machine is opened first; the
// state is prepared once the front end has said what it says about the
// machine (the command line's drive map comes before any warning).
class Startup {
 public:
  // Opens the machine file of --machine (throws platform::sim::MachineError
  // when it cannot be used), or this computer. `files` holds the log file and the program
  // images and must outlive this.
  Startup(const SharedOptions& options, platform::Files& files);
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Sets the state from the options: switches, the web service settings,
  // the log file (started afresh in a debug run) and the program images;
  // each refused image is told on `err` as "<program>: warning: ...".
  void PrepareState(std::string_view program, std::ostream& err);
  // The same, each refused image handed to `warn`.
  void PrepareState(const std::function<void(const std::string&)>& warn);

  // The machine as the system sees it: the simulated machine, or with
  // --via-windows-api the Windows backend over an emulated Windows that
  // answers from the simulated machine; or this computer.
  platform::Platform& machine();
  // With --machine, or after Replay.
  platform::sim::SimMachine* sim() { return sim_.get(); }
  // With --machine and --via-windows-api: the Windows backend's emulation.
  platform::windows::EmulatedWindows* emulatedWindows() { return windows_.get(); }
  // Whether the rights the machine refused are an administrator's (on
  // Windows, and on the emulated Windows) or root's.
  bool RightsAreAdministrators() const;
  // Without --machine: this computer (also after Replay).
  ThisComputer* system() { return system_.get(); }
  platform::Files& files() { return files_; }
  // The web service: with --via-windows-api through the Windows backend's
  // WinINet client over the emulated Windows.
  platform::Web& web() { return windowsWeb_ ? *windowsWeb_ : *web_; }
  ui::AppState& state() { return *state_; }
  // With --site: the web service's failures of this run.
  const WatchedWeb* watchedWeb() const { return watchedWeb_; }

  // From now on the machine is `capture` (what an administrator run of the
  // command line captured on this computer), in a fresh state prepared as
  // PrepareState does. Nothing may hold the old state or machine.
  void Replay(std::unique_ptr<platform::sim::SimMachine> capture, std::string_view program,
              std::ostream& err);

  // After a listing of this computer's drives: which letter is which
  // device, one line each.
  void PrintDriveMap(std::ostream& out);
  // Where this computer's letters sit (nodes, mount points); nothing for a
  // simulated machine.
  VolumePlaces Places();

 private:
  SharedOptions options_;
  platform::Files& files_;
  std::unique_ptr<platform::Web> web_;  // before windows_, which asks it
  WatchedWeb* watchedWeb_ = nullptr;    // web_ with --site
  std::unique_ptr<platform::sim::SimMachine> sim_;
  std::unique_ptr<platform::windows::EmulatedWindows> windows_;
  std::unique_ptr<platform::windows::WindowsPlatform> windowsBackend_;
  std::unique_ptr<platform::Web> windowsWeb_;  // over windows_
  std::unique_ptr<ThisComputer> system_;
  std::unique_ptr<ui::AppState> state_;
};

}  // namespace zentrova::app
