#pragma once
// The presenter's view over the Win32 dialog. The presenter calls it from
// the refresh worker: each change is queued and the dialog's thread is
// woken with a message, so no call ever waits for the window.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/gui_win32/main_window.h"
#include "ui/view.h"

namespace zentrova::gui_win32 {

class Win32View final : public ui::View {
 public:
  // The message that runs the queued changes on the dialog's thread.
  static constexpr UINT kRunQueued = WM_APP + 1;

  Win32View() = default;

  // From here on changes go to `window` (null: they are dropped).
  void Attach(MainWindow* window);
  // On the dialog's thread, at kRunQueued: runs what is queued.
  void RunQueued();
  // True when no change waits for the dialog's thread.
  bool Drained() const;

  void ClearList() override;
  void AddListEntry(const std::string& entry) override;
  void SelectListEntry(int index) override;
  void SetLabelText(ui::ControlId label, const std::string& text) override;
  void SetLabelVisible(ui::ControlId label, bool visible) override;
  void ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links) override;
  void ShowPaneText(const std::string& text) override;
  void ShowStatusLog(const std::string& log) override;
  void ShowProgress(const std::string& text) override;
  void Repaint() override;
  void ShowMessageBox(const std::string& text, const std::string& caption,
                      ui::MessageIcon icon) override;
  void AskQuestion(const std::string& text, const std::string& caption, int questionId) override;
  void CopyToClipboard(const std::string& text) override;
  void OpenAddress(const std::string& address) override;
  void SetWaitCursor(bool on) override;
  void DriveEjected(char) override {}

 private:
  using Change = std::function<void(MainWindow&)>;
  void Post(Change change);

  mutable std::mutex mutex_;
  MainWindow* window_ = nullptr;
  std::deque<Change> queue_;
};

}  // namespace zentrova::gui_win32
