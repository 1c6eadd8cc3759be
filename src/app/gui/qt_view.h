#pragma once
// The view of the Qt dialog: every change the dialog's logic makes from
// the refresh worker is queued to the dialog's thread, so the worker never
// touches a widget and never waits for the dialog.

#include <QPointer>
#include <functional>
#include <string>

#include "app/gui/main_dialog.h"
#include "ui/view.h"

namespace zentrova::gui {

class QtView final : public ui::View {
 public:
  using Opener = std::function<void(const std::string& address)>;

  // `open` hands an address to the system (the desktop's default opener
  // unless a test gives its own).
  explicit QtView(MainDialog& dialog, Opener open = {});

  void ClearList() override;
  void AddListEntry(const std::string& entry) override;
  void SelectListEntry(int index) override;
  void SetListEntryMarks(int index, const ui::ListMarks& marks) override;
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
  void ShowHistoryPlot(const ui::HistoryPlot& plot) override;

 private:
  void Post(std::function<void(MainDialog&)> change);

  QPointer<MainDialog> dialog_;
  Opener open_;
};

}  // namespace zentrova::gui
