/*
 * Wraps a View so that every call passes through Forward, which holds the shared lock and calls
 * the wrapped view only while it is not closed; calls from several threads may hold that lock at
 * once. Close takes the lock exclusively, so it waits for calls under way, and once it returns no
 * further call reaches the wrapped view.
 */
#include "ui/closable_view.h"

namespace zentrova::ui {

void ClosableView::Close() {
  // A lock_guard on a shared mutex locks it exclusively, so this waits until no Forward holds the
  // shared lock.
  std::lock_guard lock(mutex_);
  closed_ = true;
}

void ClosableView::ClearList() {
  Forward([](View& v) { v.ClearList(); });
}

void ClosableView::AddListEntry(const std::string& entry) {
  // The lambdas capture their arguments by reference; Forward runs them before it returns, so the
  // references are still valid.
  Forward([&](View& v) { v.AddListEntry(entry); });
}

void ClosableView::SelectListEntry(int index) {
  Forward([&](View& v) { v.SelectListEntry(index); });
}

void ClosableView::SetListEntryMarks(int index, const ListMarks& marks) {
  Forward([&](View& v) { v.SetListEntryMarks(index, marks); });
}

void ClosableView::SetLabelText(ControlId label, const std::string& text) {
  Forward([&](View& v) { v.SetLabelText(label, text); });
}

void ClosableView::SetLabelVisible(ControlId label, bool visible) {
  Forward([&](View& v) { v.SetLabelVisible(label, visible); });
}

void ClosableView::ShowReport(const std::string& text, const std::vector<LinkRange>& links) {
  Forward([&](View& v) { v.ShowReport(text, links); });
}

void ClosableView::ShowPaneText(const std::string& text) {
  Forward([&](View& v) { v.ShowPaneText(text); });
}

void ClosableView::ShowStatusLog(const std::string& log) {
  Forward([&](View& v) { v.ShowStatusLog(log); });
}

void ClosableView::ShowProgress(const std::string& text) {
  Forward([&](View& v) { v.ShowProgress(text); });
}

void ClosableView::Repaint() {
  Forward([](View& v) { v.Repaint(); });
}

void ClosableView::ShowMessageBox(const std::string& text, const std::string& caption,
                                  MessageIcon icon) {
  Forward([&](View& v) { v.ShowMessageBox(text, caption, icon); });
}

void ClosableView::AskQuestion(const std::string& text, const std::string& caption,
                               int questionId) {
  Forward([&](View& v) { v.AskQuestion(text, caption, questionId); });
}

void ClosableView::CopyToClipboard(const std::string& text) {
  Forward([&](View& v) { v.CopyToClipboard(text); });
}

void ClosableView::OpenAddress(const std::string& address) {
  Forward([&](View& v) { v.OpenAddress(address); });
}

void ClosableView::SetWaitCursor(bool on) {
  Forward([&](View& v) { v.SetWaitCursor(on); });
}

void ClosableView::DriveEjected(char letter) {
  Forward([&](View& v) { v.DriveEjected(letter); });
}

void ClosableView::ShowHistoryPlot(const HistoryPlot& plot) {
  Forward([&](View& v) { v.ShowHistoryPlot(plot); });
}

}  // namespace zentrova::ui
