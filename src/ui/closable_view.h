#pragma once
// The view as the dialog's logic drives it: every call goes on to the
// front end's view until the user closes the dialog, and none after. The
// worker's calls and the view thread's own (clipboard, progress) go on side
// by side; closing waits for the calls under way, and a view never blocks
// (view.h), so that is a queued change at most.

#include <shared_mutex>
#include <string>
#include <vector>

#include "ui/view.h"

namespace zentrova::ui {

class ClosableView final : public View {
 public:
  explicit ClosableView(View& view) : view_(view) {}

  // From here on every call is dropped.
  void Close();

  void ClearList() override;
  void AddListEntry(const std::string& entry) override;
  void SelectListEntry(int index) override;
  void SetListEntryMarks(int index, const ListMarks& marks) override;
  void SetLabelText(ControlId label, const std::string& text) override;
  void SetLabelVisible(ControlId label, bool visible) override;
  void ShowReport(const std::string& text, const std::vector<LinkRange>& links) override;
  void ShowPaneText(const std::string& text) override;
  void ShowStatusLog(const std::string& log) override;
  void ShowProgress(const std::string& text) override;
  void Repaint() override;
  void ShowMessageBox(const std::string& text, const std::string& caption,
                      MessageIcon icon) override;
  void AskQuestion(const std::string& text, const std::string& caption, int questionId) override;
  void CopyToClipboard(const std::string& text) override;
  void OpenAddress(const std::string& address) override;
  void SetWaitCursor(bool on) override;
  void DriveEjected(char letter) override;
  void ShowHistoryPlot(const HistoryPlot& plot) override;

 private:
  template <typename Call>
  void Forward(const Call& call) {
    std::shared_lock lock(mutex_);
    if (!closed_) call(view_);
  }

  std::shared_mutex mutex_;
  bool closed_ = false;
  View& view_;
};

}  // namespace zentrova::ui
