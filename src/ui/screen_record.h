#pragma once
// A view without a toolkit: it keeps what the dialog's controls show and
// what each step caused (message boxes, questions, opened addresses,
// clipboard, ejected drives). The command line prints it; tests read it. Safe to
// drive from the refresh worker while another thread reads it.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/view.h"

namespace zentrova::ui {

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::kInformation;
  bool operator==(const MessageBoxRecord&) const = default;
};

struct QuestionRecord {
  std::string text;
  std::string caption;
  bool operator==(const QuestionRecord&) const = default;
};

struct LabelRecord {
  std::string text;
  bool visible = true;
  bool operator==(const LabelRecord&) const = default;
};

// What the screen shows.
struct Screen {
  std::vector<std::string> list;
  int selected = -1;  // -1: no entry selected
  std::map<int, LabelRecord> labels;
  std::string pane;
  std::vector<LinkRange> links;  // of the report in the pane
  bool paneShowsReport = false;
  std::string progress;  // the scan's progress line; empty when none shows
  bool operator==(const Screen&) const = default;
};

// What a step caused.
struct StepEffects {
  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<QuestionRecord> questions;
  std::vector<std::string> opened;
  std::optional<std::string> clipboard;
  std::vector<char> ejected;
  int statusDisplays = 0;  // how often the status log was shown
  std::vector<HistoryPlot> plots;
};

class ScreenRecord final : public View {
 public:
  ScreenRecord();

  Screen screen() const;
  // The effects since the last call.
  StepEffects TakeEffects();
  // The user's own selection in the list (a click on an entry).
  void UserSelects(int index);
  // The last question asked and not yet answered, taken: the user answers
  // it once.
  std::optional<int> TakeOpenQuestion();

  // The texts of the pane's links: the report's links, then the addresses
  // the pane detects.
  std::vector<std::string> LinkTexts() const;
  std::vector<std::string> ClickableTexts() const;

  void ClearList() override;
  void AddListEntry(const std::string& entry) override;
  void SelectListEntry(int index) override;
  void SetLabelText(ControlId label, const std::string& text) override;
  void SetLabelVisible(ControlId label, bool visible) override;
  void ShowReport(const std::string& text, const std::vector<LinkRange>& links) override;
  void ShowPaneText(const std::string& text) override;
  void ShowStatusLog(const std::string& log) override;
  void ShowProgress(const std::string& text) override;
  void Repaint() override {}
  void ShowMessageBox(const std::string& text, const std::string& caption,
                      MessageIcon icon) override;
  void AskQuestion(const std::string& text, const std::string& caption, int questionId) override;
  void CopyToClipboard(const std::string& text) override;
  void OpenAddress(const std::string& address) override;
  void SetWaitCursor(bool) override {}
  void DriveEjected(char letter) override;
  void ShowHistoryPlot(const HistoryPlot& plot) override;

 private:
  mutable std::mutex mutex_;
  Screen screen_;
  StepEffects effects_;
  std::optional<int> openQuestion_;
};

}  // namespace zentrova::ui
