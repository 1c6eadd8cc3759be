#pragma once
// The main dialog's Win32 controls: the device list with its caption and
// tooltip, the rich-edit report pane with its links, the labels, About in
// the system menu. It shows what the view hands it and passes the user's
// and the system's actions on; it holds no logic. Everything here runs on
// the dialog's thread.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/gui_win32/dialog_layout.h"
#include "ui/device_change.h"
#include "ui/view.h"

namespace zentrova::gui_win32 {

// What the user and the system do, as the dialog's logic wants it.
struct WindowActions {
  std::function<void(const std::string& entry)> selectEntry;
  std::function<void(int controlId)> clickLabel;
  std::function<void(const std::string& linkText)> clickLink;
  std::function<void()> rightClickPane;
  std::function<void(const ui::DeviceChange& change)> deviceChanged;
  std::function<void(int questionId, bool yes)> answerQuestion;
};

class MainWindow {
 public:
  // The dialog's resource ID in dialog_template.rc.
  static constexpr int kTemplateId = 100;
  // The program's icon in its resources (dist/windows/resources.rc.in).
  static constexpr int kIconId = 1;

  MainWindow(HWND dialog, const std::string& makerSite);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void SetActions(WindowActions actions) { actions_ = std::move(actions); }

  void ClearList();
  void AddListEntry(const std::string& entry);
  void SelectListEntry(int index);
  void SetLabelText(int controlId, const std::string& text);
  void SetLabelVisible(int controlId, bool visible);
  void ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links);
  void ShowPaneText(const std::string& text);
  void ShowStatusLog(const std::string& log);
  // The scan's progress after the window's title; the empty text leaves
  // the title alone.
  void ShowProgress(const std::string& text);
  void ShowMessageBox(const std::string& text, const std::string& caption, ui::MessageIcon icon);
  // Yes or no; the answer goes to the actions (none when the window is
  // going away meanwhile).
  void AskQuestion(const std::string& text, const std::string& caption, int questionId);
  void ShowAbout();
  void CopyToClipboard(const std::string& text);
  void OpenAddress(const std::string& address);
  void SetWaitCursor(bool on);
  void Repaint();

  // The dialog's messages; true when handled, with `result` to return.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

  HWND handle() const { return dialog_; }

 private:
  // A link of the pane: its characters in the control and its 8-bit text.
  struct PaneLink {
    LONG first = 0;
    LONG end = 0;
    std::string text;
  };

  HWND Control(int id) const { return GetDlgItem(dialog_, id); }
  void SetPaneText(const std::wstring& text);
  void MarkLink(LONG first, LONG end);
  void AddTooltip(int controlId, const std::wstring& text);
  void AddAboutToSystemMenu();
  void SetIcons();
  void RegisterForDevices();
  void OnCommand(int id, int code);
  void OnLinkClick(LONG at);
  void OnDeviceChange(WPARAM event, LPARAM data);

  HWND dialog_;
  DialogLayout layout_;
  WindowActions actions_;
  std::vector<std::string> entries_;
  std::vector<PaneLink> links_;
  HFONT paneFont_ = nullptr;
  HFONT smallFont_ = nullptr;
  HBRUSH white_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HDEVNOTIFY deviceNotification_ = nullptr;
  bool waitCursor_ = false;
};

}  // namespace zentrova::gui_win32
