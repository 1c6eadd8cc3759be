// zentrova-gui: the dialog, on this computer or on a machine file.

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/event_player.h"
#include "app/gui_options.h"
#include "app/gui/main_dialog.h"
#include "app/gui/qt_view.h"
#include "app/startup.h"
#include "platform/disk_files.h"
#include "platform/linux/hotplug_monitor.h"
#include "platform/linux/linux_platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/web/curl_web.h"
#include "ui/app_state.h"
#include "ui/dialog.h"

namespace {

// The machine's device arrivals and removals, as hot-plug notifications:
// one every two seconds, each once the dialog has finished the last.
void PlayDeviceEvents(zentrova::platform::sim::SimMachine& machine, zentrova::ui::Dialog& logic,
                      QWidget& window) {
  auto next = std::make_shared<std::size_t>(0);
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&machine, &logic, next, timer] {
    const auto& events = machine.Events();
    if (!logic.Idle()) return;
    while (*next < events.size()) {
      try {
        if (zentrova::app::PlaySystemEvent(events[(*next)++], machine, logic)) return;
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
void ScreenshotWhenIdle(const zentrova::ui::Dialog& logic, zentrova::gui::MainDialog& window,
                        const std::string& file, int& exitCode) {
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&logic, &window, file, &exitCode, timer] {
    if (!logic.Idle()) return;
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

// Hands this computer's device notifications to the dialog, from its own
// thread, until it is stopped.
class HotplugFollower {
 public:
  HotplugFollower(zentrova::platform::DeviceNotifier& notifier, zentrova::ui::Dialog& logic)
      : thread_([this, &notifier, &logic] {
          while (!stop_) {
            for (const auto& n : notifier.Wait(250)) {
              logic.DeviceChanged({n.event, n.deviceType, n.unitMask, n.flags});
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
    ui::Dialog logic(state, startup->machine(), startup->web(), view);
    window.SetActions({
        .selectEntry = [&logic](const std::string& entry) { logic.SelectEntry(entry); },
        .clickLabel = [&logic](int id) { logic.ClickLabel(id); },
        .clickLink = [&logic](const std::string& text) { logic.ClickLink(text); },
        .rightClickPane = [&logic] { logic.RightClickPane(); },
    });
    window.show();
    logic.Start();
    if (options.playEvents && machine) PlayDeviceEvents(*machine, logic, window);
    // The monitor lists the drives on its own thread, so it gets its own
    // view of the system: the refresh worker owns the start-up's.
    std::unique_ptr<platform::linux_backend::LinuxPlatform> watched;
    std::unique_ptr<platform::linux_backend::HotplugMonitor> monitor;
    std::unique_ptr<HotplugFollower> follower;
    if (startup->system()) {
      watched = std::make_unique<platform::linux_backend::LinuxPlatform>(
          platform::linux_backend::LinuxPlatform::RootFromEnvironment());
      monitor = std::make_unique<platform::linux_backend::HotplugMonitor>(*watched);
      if (monitor->Active()) follower = std::make_unique<HotplugFollower>(*monitor, logic);
    }
    if (options.screenshot) ScreenshotWhenIdle(logic, window, *options.screenshot, exitCode);
    const int result = app.exec();
    if (exitCode == app::kExitDone) exitCode = result;
    window.hide();
    window.SetActions({});
    follower.reset();
  }  // the running request ends before the window goes
  return exitCode;
}
