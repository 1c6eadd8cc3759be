// zentrova-gui: the dialog, on this computer or on a machine file.

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/dialog_host.h"
#include "app/event_player.h"
#include "app/gui/main_dialog.h"
#include "app/gui/qt_view.h"
#include "app/gui_options.h"
#include "app/progress_line.h"
#include "app/startup.h"
#include "platform/disk_files.h"
#include "platform/linux/hotplug_monitor.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/process_runner.h"
#include "platform/sim/sim_machine.h"
#include "platform/web/curl_web.h"
#include "ui/app_state.h"
#include "ui/dialog.h"
#include "ui/elevation.h"

namespace {

// The machine's device arrivals and removals, as hot-plug notifications:
// one every two seconds, each once the dialog has finished the last.
void PlayDeviceEvents(zentrova::platform::sim::SimMachine& machine, zentrova::app::DialogHost& host,
                      QWidget& window) {
  auto next = std::make_shared<std::size_t>(0);
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&machine, &host, next, timer] {
    const auto& events = machine.Events();
    if (!host.logic().Idle()) return;
    while (*next < events.size()) {
      try {
        if (zentrova::app::PlaySystemEvent(events[(*next)++], machine, host.logic())) return;
      } catch (const zentrova::platform::sim::MachineError& e) {
        std::cerr << "zentrova-gui: " << e.what() << '\n';
      }
    }
    timer->stop();
  });
  timer->start(2000);
}

// Once the start-up refresh and its report are on screen, writes the
// window's picture and ends the program.
void ScreenshotWhenIdle(zentrova::app::DialogHost& host, zentrova::gui::MainDialog& window,
                        const std::string& file, int& exitCode) {
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&host, &window, file, &exitCode, timer] {
    if (!host.logic().Idle()) return;
    timer->stop();
    QCoreApplication::sendPostedEvents();
    if (!window.grab().save(QString::fromStdString(file), "PNG")) {
      std::cerr << "zentrova-gui: cannot write " << file << '\n';
      exitCode = zentrova::app::kExitOutputError;
    }
    QApplication::quit();
  });
  timer->start(50);
}

// About four times a second, the scan's progress in the window's title.
void PollProgress(zentrova::app::DialogHost& host, QWidget& window) {
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&host] { host.logic().PollProgress(); });
  timer->start(zentrova::app::kProgressPollMs);
}

// Hands this computer's device notifications on, from its own thread,
// until it is stopped.
class HotplugFollower {
 public:
  using Deliver = std::function<void(const zentrova::ui::DeviceChange&)>;
  HotplugFollower(zentrova::platform::DeviceNotifier& notifier, Deliver deliver)
      : thread_([this, &notifier, deliver = std::move(deliver)] {
          while (!stop_) {
            for (const auto& n : notifier.Wait(250)) {
              deliver({n.event, n.deviceType, n.unitMask, n.flags});
            }
          }
        }) {}
  ~HotplugFollower() {
    stop_ = true;
    thread_.join();
  }
  HotplugFollower(const HotplugFollower&) = delete;
  HotplugFollower& operator=(const HotplugFollower&) = delete;

 private:
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// Runs the command line as administrator off the dialog's thread and hands
// the outcome back on it. The destructor waits for a run still going.
class AdministratorRun {
 public:
  using Done = std::function<void(const zentrova::platform::ProgramOutcome&)>;
  AdministratorRun() = default;
  ~AdministratorRun() {
    if (thread_.joinable()) thread_.join();
  }
  AdministratorRun(const AdministratorRun&) = delete;
  AdministratorRun& operator=(const AdministratorRun&) = delete;

  bool running() const { return running_; }
  void Start(std::vector<std::string> command, QObject& context, Done done) {
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this, command = std::move(command), &context, done = std::move(done)] {
      zentrova::platform::linux_backend::ProcessRunner runner;
      const zentrova::platform::ProgramOutcome outcome = runner.Run(command);
      QMetaObject::invokeMethod(
          &context,
          [this, outcome, done] {
            running_ = false;
            done(outcome);
          },
          Qt::QueuedConnection);
    });
  }

 private:
  std::thread thread_;
  bool running_ = false;  // read and written on the dialog's thread only
};

}  // namespace

int main(int argc, char** argv) {
  using namespace zentrova;
  const gui::ParsedGuiCommandLine parsed =
      gui::ParseGuiCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cout << parsed.out;
    std::cerr << parsed.err;
    return parsed.exitCode;
  }
  const gui::GuiOptions& options = *parsed.options;
  platform::DiskFiles currentDirectory;
  std::unique_ptr<app::Startup> startup;
  try {
    startup = std::make_unique<app::Startup>(options, currentDirectory);
  } catch (const platform::sim::MachineError& e) {
    std::cerr << "zentrova-gui: " << e.what() << '\n';
    return app::kExitUsageError;
  }
  startup->PrepareState("zentrova-gui", std::cerr);
  ui::AppState& state = startup->state();
  platform::sim::SimMachine* machine = startup->sim();

  QApplication app(argc, argv);
  gui::MainDialog window(state.net.makerSite);
  gui::QtView view(window);
  int exitCode = app::kExitDone;
  {
    app::DialogHost host(*startup, view, "zentrova-gui", std::cerr, options.dataDir,
                         app::HistoryFolder(options, options.dataDir));
    ui::Elevation elevation(platform::linux_backend::ProgramBesideThisOne("zentrova"));
    AdministratorRun administratorRun;
    const auto showBar = [&window, &elevation] { window.ShowElevationBar(elevation.bar()); };
    const auto inspectAsAdministrator = [&] {
      if (administratorRun.running()) return;
      std::vector<std::string> command = elevation.Start();
      showBar();
      administratorRun.Start(std::move(command), window,
                             [&](const platform::ProgramOutcome& outcome) {
                               host.TakeAdministratorRun(elevation, outcome);
                               showBar();
                             });
    };
    window.SetActions({
        .selectEntry = [&host](const std::string& entry) { host.logic().SelectEntry(entry); },
        .clickLabel = [&host](int id) { host.logic().ClickLabel(id); },
        .clickLink = [&host](const std::string& text) { host.logic().ClickLink(text); },
        .rightClickPane = [&host] { host.logic().RightClickPane(); },
        .inspectAsAdministrator = inspectAsAdministrator,
        .answerQuestion = [&host](int id, bool yes) { host.logic().AnswerQuestion(id, yes); },
    });
    window.show();
    host.Start();
    PollProgress(host, window);
    if (options.playEvents && machine) PlayDeviceEvents(*machine, host, window);
    // The monitor lists the drives on its own thread, so it gets its own
    // view of the system: the refresh worker owns the start-up's.
    std::unique_ptr<platform::linux_backend::LinuxPlatform> watched;
    std::unique_ptr<platform::linux_backend::HotplugMonitor> monitor;
    std::unique_ptr<HotplugFollower> follower;
    if (startup->system()) {
      if (!startup->system()->CanSendVendorCommands()) {
        elevation.Offer();
        showBar();
      }
      watched = std::make_unique<platform::linux_backend::LinuxPlatform>(
          platform::linux_backend::LinuxPlatform::RootFromEnvironment());
      monitor = std::make_unique<platform::linux_backend::HotplugMonitor>(*watched);
      // On the dialog's thread: while a capture is shown, a device that
      // comes or goes is not in it, and the bar offers the inspection again.
      const auto deliver = [&window, &host, &elevation, showBar](const ui::DeviceChange& change) {
        QMetaObject::invokeMethod(
            &window,
            [&host, &elevation, showBar, change] {
              if (!elevation.replaying()) return host.logic().DeviceChanged(change);
              elevation.DeviceChanged();
              showBar();
            },
            Qt::QueuedConnection);
      };
      if (monitor->Active()) follower = std::make_unique<HotplugFollower>(*monitor, deliver);
    }
    if (options.screenshot) ScreenshotWhenIdle(host, window, *options.screenshot, exitCode);
    const int result = app.exec();
    // The window is gone for the user: a request still waiting for a
    // device ends unseen, and the process with it.
    host.logic().Close();
    if (exitCode == app::kExitDone) exitCode = result;
    window.hide();
    window.SetActions({});
    follower.reset();
  }  // the running request ends before the window goes
  return exitCode;
}
