/*
 * Keeps the view's state in memory: each View call either updates the Screen or appends to the
 * pending StepEffects, all under one mutex. TakeEffects hands the effects over and resets them, so
 * the screen persists from step to step while each effect is read once.
 */
#include "ui/screen_record.h"

#include <utility>

#include "ui/dialog_texts.h"
#include "ui/report_links.h"

namespace zentrova::ui {

// Only the device-change message and the list caption start shown; the remove, report, verify and
// history labels stay hidden until a report shows them.
ScreenRecord::ScreenRecord() {
  screen_.labels[kMessageLabel] = {"", true};
  screen_.labels[kRemoveLabel] = {"", false};
  screen_.labels[kReportLabel] = {"", false};
  screen_.labels[kVerifyLabel] = {"", false};
  screen_.labels[kHistoryLabel] = {"", false};
  screen_.labels[kListCaption] = {std::string(kInitialListCaption), true};
}

Screen ScreenRecord::screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}

StepEffects ScreenRecord::TakeEffects() {
  std::lock_guard lock(mutex_);
  // Swapping in an empty record returns each effect to exactly one caller; a second call with no
  // step between gets an empty record.
  return std::exchange(effects_, {});
}

void ScreenRecord::UserSelects(int index) {
  std::lock_guard lock(mutex_);
  screen_.selected = index;
}

std::vector<std::string> ScreenRecord::LinkTexts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  // Links belong only to a report, so plain pane text and the status log give none. Each range
  // must start within the pane text, or substr throws.
  if (!screen_.paneShowsReport) return texts;
  for (const LinkRange& r : screen_.links) texts.push_back(screen_.pane.substr(r.start, r.length));
  return texts;
}

std::vector<std::string> ScreenRecord::ClickableTexts() const {
  // Takes no lock itself: LinkTexts and screen() each lock the mutex, and std::mutex is not
  // recursive, so holding it here would deadlock.
  std::vector<std::string> texts = LinkTexts();
  const std::string pane = screen().pane;
  for (const LinkRange& r : FindAddressRanges(pane))
    texts.push_back(pane.substr(r.start, r.length));
  return texts;
}

std::optional<int> ScreenRecord::TakeOpenQuestion() {
  std::lock_guard lock(mutex_);
  return std::exchange(openQuestion_, std::nullopt);
}

void ScreenRecord::ClearList() {
  std::lock_guard lock(mutex_);
  screen_.list.clear();
  screen_.selected = -1;
}

void ScreenRecord::AddListEntry(const std::string& entry) {
  std::lock_guard lock(mutex_);
  screen_.list.push_back(entry);
}

void ScreenRecord::SelectListEntry(int index) {
  std::lock_guard lock(mutex_);
  const bool exists = index >= 0 && static_cast<std::size_t>(index) < screen_.list.size();
  // An index outside the list, such as 3 with three entries, clears the selection to -1.
  screen_.selected = exists ? index : -1;
}

void ScreenRecord::SetLabelText(ControlId label, const std::string& text) {
  std::lock_guard lock(mutex_);
  // operator[] creates a label that was never set, visible by default.
  screen_.labels[label].text = text;
}

void ScreenRecord::SetLabelVisible(ControlId label, bool visible) {
  std::lock_guard lock(mutex_);
  screen_.labels[label].visible = visible;
}

void ScreenRecord::ShowReport(const std::string& text, const std::vector<LinkRange>& links) {
  std::lock_guard lock(mutex_);
  screen_.pane = text;
  screen_.links = links;
  screen_.paneShowsReport = true;
}

void ScreenRecord::ShowPaneText(const std::string& text) {
  std::lock_guard lock(mutex_);
  screen_.pane = text;
  screen_.links.clear();
  screen_.paneShowsReport = false;
}

void ScreenRecord::ShowStatusLog(const std::string& log) {
  std::lock_guard lock(mutex_);
  screen_.pane = log;
  screen_.links.clear();
  screen_.paneShowsReport = false;
  ++effects_.statusDisplays;
}

void ScreenRecord::ShowProgress(const std::string& text) {
  std::lock_guard lock(mutex_);
  screen_.progress = text;
}

void ScreenRecord::ShowMessageBox(const std::string& text, const std::string& caption,
                                  MessageIcon icon) {
  std::lock_guard lock(mutex_);
  effects_.messageBoxes.push_back({text, caption, icon});
}

void ScreenRecord::AskQuestion(const std::string& text, const std::string& caption,
                               int questionId) {
  std::lock_guard lock(mutex_);
  effects_.questions.push_back({text, caption});
  // Only the last question's number is kept: an unanswered earlier one is replaced, though its
  // text stays in the effects.
  openQuestion_ = questionId;
}

void ScreenRecord::CopyToClipboard(const std::string& text) {
  std::lock_guard lock(mutex_);
  effects_.clipboard = text;
}

void ScreenRecord::OpenAddress(const std::string& address) {
  std::lock_guard lock(mutex_);
  effects_.opened.push_back(address);
}

void ScreenRecord::ShowHistoryPlot(const HistoryPlot& plot) {
  std::lock_guard lock(mutex_);
  effects_.plots.push_back(plot);
}

void ScreenRecord::DriveEjected(char letter) {
  std::lock_guard lock(mutex_);
  effects_.ejected.push_back(letter);
}

}  // namespace zentrova::ui
