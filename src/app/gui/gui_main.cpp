// zentrova-gui: the dialog on a simulated machine.

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/event_player.h"
#include "app/gui/main_dialog.h"
#include "app/gui/qt_view.h"
#include "net/site_address.h"
#include "platform/curl_web.h"
#include "service/embedded_web.h"
#include "platform/linux/hotplug_monitor.h"
#include "platform/linux/linux_platform.h"
#include "platform/sim/sim_machine.h"
#include "ui/app_state.h"
#include "ui/dialog.h"

namespace {

constexpr int kUsageError = 2;

struct GuiOptions {
  std::optional<std::string> machine;
  std::optional<std::string> site;
  bool offline = false;
  std::optional<std::string> screenshot;
  bool playEvents = false;
};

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
      exitCode = 1;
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
  GuiOptions options;
  CLI::App cli("Zentrova: the dialog.", "zentrova-gui");
  cli.add_option("--machine", options.machine,
                 "Inspect a simulated machine file instead of this computer")
      ->check(CLI::ExistingFile);
  cli.add_option("--site", options.site, "Address of the maker's web service")
      ->check([](const std::string& text) { return net::ReadSiteSetting(text).error; });
  cli.add_flag("--offline", options.offline, "Send no request to the web service");
  cli.add_flag("--play-events", options.playEvents,
               "Deliver the machine's arrivals, removals and notifications as hot-plug events");
  cli.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the window after the first report, then quit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : kUsageError;
  }

  std::unique_ptr<platform::sim::SimMachine> machine;
  std::unique_ptr<platform::linux_backend::LinuxPlatform> system;
  if (options.machine) {
    try {
      machine = platform::sim::SimMachine::FromFile(*options.machine);
    } catch (const platform::sim::MachineError& e) {
      std::cerr << "zentrova-gui: " << e.what() << '\n';
      return kUsageError;
    }
  } else {
    system = std::make_unique<platform::linux_backend::LinuxPlatform>(
        platform::linux_backend::LinuxPlatform::RootFromEnvironment());
  }
  platform::Platform& inspected = machine ? static_cast<platform::Platform&>(*machine) : *system;

  QApplication app(argc, argv);
  ui::AppState state;
  if (options.site) net::ApplySiteSetting(state.net, *net::ReadSiteSetting(*options.site).setting);
  if (options.offline) state.net.networkEnabled = false;
  // No --site: the service answers in-process from its shipped knowledge.
  platform::CurlWeb curl;
  service::EmbeddedWeb embedded;
  platform::Web& web = options.site ? static_cast<platform::Web&>(curl) : embedded;
  gui::MainDialog window(state.net.makerSite);
  gui::QtView view(window);
  int exitCode = 0;
  {
    ui::Dialog logic(state, inspected, web, view);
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
    // view of the system: the refresh worker owns `system`.
    std::unique_ptr<platform::linux_backend::LinuxPlatform> watched;
    std::unique_ptr<platform::linux_backend::HotplugMonitor> monitor;
    std::unique_ptr<HotplugFollower> follower;
    if (system) {
      watched = std::make_unique<platform::linux_backend::LinuxPlatform>(
          platform::linux_backend::LinuxPlatform::RootFromEnvironment());
      monitor = std::make_unique<platform::linux_backend::HotplugMonitor>(*watched);
      if (monitor->Active()) follower = std::make_unique<HotplugFollower>(*monitor, logic);
    }
    if (options.screenshot) ScreenshotWhenIdle(logic, window, *options.screenshot, exitCode);
    const int result = app.exec();
    if (exitCode == 0) exitCode = result;
    window.hide();
    window.SetActions({});
    follower.reset();
  }  // the running request ends before the window goes
  return exitCode;
}
