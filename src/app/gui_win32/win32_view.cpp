/*
 * Carries the view's calls from any thread to the dialog's thread. Each call copies its arguments
 * into a Change, queues it under mutex_, and posts kRunQueued to the window. The dialog procedure
 * answers that message with RunQueued, which runs the queued changes in order on the MainWindow.
 * With no window attached, Post drops changes, and Attach(nullptr) empties the queue.
 */
#include "app/gui_win32/win32_view.h"

namespace zentrova::gui_win32 {

void Win32View::Attach(MainWindow* window) {
  const std::lock_guard lock(mutex_);
  window_ = window;
  if (!window_) queue_.clear();
}

// The handle is read under the lock, but the message is posted after the lock is released. Each
// Post posts one message, yet one RunQueued can empty the whole queue, so later messages may find
// nothing to do.
void Win32View::Post(Change change) {
  HWND target = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (!window_) return;
    queue_.push_back(std::move(change));
    target = window_->handle();
  }
  PostMessageW(target, kRunQueued, 0, 0);
}

// One change at a time, the lock released while it runs: a change may
// open a message box whose loop runs the next ones.
void Win32View::RunQueued() {
  // A change that opens a message box can cause RunQueued to run again inside it. That inner call
  // goes on with the queue, so the outer loop then finds fewer changes.
  for (;;) {
    Change change;
    MainWindow* window = nullptr;
    {
      const std::lock_guard lock(mutex_);
      // Also stops once the window has been detached, even when changes are still queued.
      if (queue_.empty() || !window_) return;
      change = std::move(queue_.front());
      queue_.pop_front();
      window = window_;
    }
    change(*window);
  }
}

// A change that is already running has left the queue, so it does not count as waiting.
bool Win32View::Drained() const {
  const std::lock_guard lock(mutex_);
  return queue_.empty();
}

void Win32View::ClearList() {
  Post([](MainWindow& w) { w.ClearList(); });
}

void Win32View::AddListEntry(const std::string& entry) {
  Post([entry](MainWindow& w) { w.AddListEntry(entry); });
}

void Win32View::SelectListEntry(int index) {
  Post([index](MainWindow& w) { w.SelectListEntry(index); });
}

void Win32View::SetLabelText(ui::ControlId label, const std::string& text) {
  Post([label, text](MainWindow& w) { w.SetLabelText(label, text); });
}

void Win32View::SetLabelVisible(ui::ControlId label, bool visible) {
  Post([label, visible](MainWindow& w) { w.SetLabelVisible(label, visible); });
}

void Win32View::ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links) {
  Post([text, links](MainWindow& w) { w.ShowReport(text, links); });
}

void Win32View::ShowPaneText(const std::string& text) {
  Post([text](MainWindow& w) { w.ShowPaneText(text); });
}

void Win32View::ShowStatusLog(const std::string& log) {
  Post([log](MainWindow& w) { w.ShowStatusLog(log); });
}

void Win32View::ShowProgress(const std::string& text) {
  Post([text](MainWindow& w) { w.ShowProgress(text); });
}

void Win32View::Repaint() {
  Post([](MainWindow& w) { w.Repaint(); });
}

void Win32View::ShowMessageBox(const std::string& text, const std::string& caption,
                               ui::MessageIcon icon) {
  Post([text, caption, icon](MainWindow& w) { w.ShowMessageBox(text, caption, icon); });
}

void Win32View::AskQuestion(const std::string& text, const std::string& caption, int questionId) {
  Post([text, caption, questionId](MainWindow& w) { w.AskQuestion(text, caption, questionId); });
}

void Win32View::CopyToClipboard(const std::string& text) {
  Post([text](MainWindow& w) { w.CopyToClipboard(text); });
}

void Win32View::OpenAddress(const std::string& address) {
  Post([address](MainWindow& w) { w.OpenAddress(address); });
}

void Win32View::SetWaitCursor(bool on) {
  Post([on](MainWindow& w) { w.SetWaitCursor(on); });
}

}  // namespace zentrova::gui_win32
