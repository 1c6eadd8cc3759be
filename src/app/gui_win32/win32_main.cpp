// zentrova-gui.exe: the dialog in Win32, on this computer or on a machine
// file. The same options and behaviour as the Qt dialog of the Linux build.

#include <windows.h>
// The common controls need the types of windows.h.
#include <commctrl.h>

#include <iostream>
#include <memory>
#include <optional>

#include "app/command_line_args.h"
#include "app/event_player.h"
#include "app/gui_options.h"
#include "app/gui_win32/control_text.h"
#include "app/gui_win32/main_window.h"
#include "app/gui_win32/screenshot.h"
#include "app/gui_win32/win32_view.h"
#include "app/machine_disks.h"
#include "app/progress_line.h"
#include "app/startup.h"
#include "platform/disk_files.h"
#include "platform/sim/sim_machine.h"
#include "ui/dialog.h"

namespace {

using namespace zentrova;

constexpr UINT_PTR kScreenshotTimer = 1;
constexpr UINT kScreenshotPollMs = 50;
constexpr UINT_PTR kEventsTimer = 2;
constexpr UINT kEventsPeriodMs = 2000;
constexpr UINT_PTR kProgressTimer = 3;

// What the dialog procedure works with, for the life of the dialog.
struct Session {
  const gui::GuiOptions& options;
  app::Startup& startup;
  gui_win32::Win32View& view;
  ui::Dialog& logic;
  std::unique_ptr<gui_win32::MainWindow> window;
  std::size_t nextEvent = 0;
  int exitCode = app::kExitDone;
};

void Connect(Session& s) {
  ui::Dialog& logic = s.logic;
  gui_win32::WindowActions actions{
      .selectEntry = [&logic](const std::string& entry) { logic.SelectEntry(entry); },
      .clickLabel = [&logic](int id) { logic.ClickLabel(id); },
      .clickLink = [&logic](const std::string& text) { logic.ClickLink(text); },
      .rightClickPane = [&logic] { logic.RightClickPane(); },
      .answerQuestion = [&logic](int id, bool yes) { logic.AnswerQuestion(id, yes); },
  };
  // The system's device notifications concern this computer only, not a
  // machine file.
  if (s.startup.system()) {
    actions.deviceChanged = [&logic](const ui::DeviceChange& change) {
      logic.DeviceChanged(change);
    };
  }
  s.window->SetActions(std::move(actions));
}

// The machine's arrivals, removals and notifications as hot-plug
// notifications: one every two seconds, each once the dialog has finished
// the last.
void PlayNextEvents(Session& s, HWND dialog) {
  platform::sim::SimMachine* machine = s.startup.sim();
  if (!s.logic.Idle()) return;
  const auto& events = machine->Events();
  while (s.nextEvent < events.size()) {
    try {
      if (app::PlaySystemEvent(events[s.nextEvent++], *machine, s.logic)) return;
    } catch (const platform::sim::MachineError& e) {
      std::cerr << "zentrova-gui: " << e.what() << '\n';
    }
  }
  KillTimer(dialog, kEventsTimer);
}

// Once the start-up refresh and its report are on screen: the window's
// picture, then the end of the program.
void ScreenshotWhenIdle(Session& s, HWND dialog) {
  s.logic.PollProgress();  // the title without a progress that has ended
  if (!s.logic.Idle() || !s.view.Drained() || !IsWindowVisible(dialog)) return;
  KillTimer(dialog, kScreenshotTimer);
  // Painted now, whatever the system has drawn so far.
  RedrawWindow(dialog, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!gui_win32::WriteWindowPng(dialog, *s.options.screenshot)) {
    std::cerr << "zentrova-gui: cannot write " << *s.options.screenshot << '\n';
    s.exitCode = app::kExitOutputError;
  }
  EndDialog(dialog, 0);
}

void Begin(Session& s, HWND dialog) {
  s.window = std::make_unique<gui_win32::MainWindow>(dialog, s.startup.state().net.makerSite);
  s.view.Attach(s.window.get());
  Connect(s);
  s.logic.Start();
  SetTimer(dialog, kProgressTimer, app::kProgressPollMs, nullptr);
  if (s.options.playEvents && s.startup.sim())
    SetTimer(dialog, kEventsTimer, kEventsPeriodMs, nullptr);
  if (s.options.screenshot) SetTimer(dialog, kScreenshotTimer, kScreenshotPollMs, nullptr);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    s = reinterpret_cast<Session*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Begin(*s, dialog);
    return TRUE;
  }
  if (!s || !s->window) return FALSE;
  switch (message) {
    case gui_win32::Win32View::kRunQueued:
      s->view.RunQueued();
      return TRUE;
    case WM_TIMER:
      if (wParam == kScreenshotTimer) ScreenshotWhenIdle(*s, dialog);
      if (wParam == kEventsTimer) PlayNextEvents(*s, dialog);
      if (wParam == kProgressTimer) s->logic.PollProgress();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // The window goes at once; a request still waiting for a device
        // ends unseen.
        s->logic.Close();
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      s->logic.Close();
      KillTimer(dialog, kProgressTimer);
      s->view.Attach(nullptr);
      s->window->SetActions({});
      return FALSE;
    default:
      break;
  }
  INT_PTR result = FALSE;
  return s->window->Handle(message, wParam, lParam, result) ? result : FALSE;
}

// A window program has no console of its own: texts go to the one it was
// started from, when there is one.
void UseParentConsole() {
  if (GetStdHandle(STD_ERROR_HANDLE) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

int RunDialog(HINSTANCE instance, const gui::GuiOptions& options) {
  platform::DiskFiles currentDirectory;
  std::unique_ptr<app::Startup> startup;
  try {
    startup = std::make_unique<app::Startup>(options, currentDirectory);
  } catch (const platform::sim::MachineError& e) {
    std::cerr << "zentrova-gui: " << e.what() << '\n';
    return app::kExitUsageError;
  }
  startup->PrepareState("zentrova-gui", std::cerr);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HMODULE richEdit = LoadLibraryW(L"riched20.dll");
  if (!richEdit) {
    std::cerr << "zentrova-gui: the rich-edit control (riched20.dll) is missing\n";
    return app::kExitOutputError;
  }
  gui_win32::Win32View view;
  int exitCode = app::kExitDone;
  {
    app::MachineDisks disks(*startup, options.dataDir);
    ui::Dialog logic(startup->state(), startup->machine(), startup->web(), view, &disks);
    Session session{.options = options, .startup = *startup, .view = view, .logic = logic};
    const INT_PTR result =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(gui_win32::MainWindow::kTemplateId), nullptr,
                        DialogProc, reinterpret_cast<LPARAM>(&session));
    if (result == -1) {
      std::cerr << "zentrova-gui: the dialog cannot be shown\n";
      exitCode = app::kExitOutputError;
    } else {
      exitCode = session.exitCode;
    }
    view.Attach(nullptr);
  }  // the running request ends before the window's state goes
  FreeLibrary(richEdit);
  return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UseParentConsole();
  const gui::ParsedGuiCommandLine parsed =
      gui::ParseGuiCommandLine(app::CommandLineArguments(__argc, __argv));
  if (!parsed.options) {
    std::cout << parsed.out;
    std::cerr << parsed.err;
    return parsed.exitCode;
  }
  return RunDialog(instance, *parsed.options);
}
