/*
 * Posts each user and system action from the view's thread to the worker as a Request. On the
 * worker's thread, Run dispatches it to the matching command. The Services given to the commands
 * hold the closable view and the stoppable web wrapper rather than the raw ones. Once the
 * abandoned flag is set, the running request therefore stops reaching either. RightClickPane and
 * PollProgress act directly instead of posting.
 */
#include "ui/dialog.h"

#include "ui/capacity_verification.h"
#include "ui/commands.h"
#include "ui/refresh.h"
#include "ui/report.h"

namespace zentrova::ui {

Dialog::Dialog(AppState& state, platform::Platform& platform, platform::Web& web, View& view,
               CapacityAccess* capacity, HistoryAccess* history)
    : view_(view),
      web_(web, state.core.abandoned),
      services_{state, platform, web_, view_, capacity, history},
      worker_([this](const Request& r) { Run(r); }) {
  // The log file watches the same abandoned flag, so its writes stop together with the view and
  // web traffic once Close sets it.
  state.core.logFile.SetStop(&state.core.abandoned);
}

// Detaches the status log display, whose callback refers to the view, before the members go away.
Dialog::~Dialog() { services_.state.core.statusLog.SetDisplay(nullptr); }

void Dialog::Start() {
  View& view = view_;
  services_.state.core.statusLog.SetDisplay(
      [&view](const std::string& log) { view.ShowStatusLog(log); });
  worker_.Post({.kind = Request::Kind::kRefresh});
}

void Dialog::SelectEntry(const std::string& entryText) {
  // A text shorter than two characters has no letter at index 1 and is ignored.
  if (entryText.size() < 2) return;
  worker_.Post({.kind = Request::Kind::kSelect, .letter = entryText[1]});
}

void Dialog::DeviceChanged(const DeviceChange& change) {
  worker_.Post({.kind = Request::Kind::kDeviceChange, .change = change});
}

void Dialog::ClickLabel(int controlId) {
  worker_.Post({.kind = Request::Kind::kClickLabel, .controlId = controlId});
}

void Dialog::ClickLink(const std::string& linkText) {
  worker_.Post({.kind = Request::Kind::kClickLink, .linkText = linkText});
}

void Dialog::RightClickPane() { CopyReportToClipboard(services_.state, view_); }

void Dialog::AnswerQuestion(int questionId, bool yes) {
  worker_.Post({.kind = Request::Kind::kAnswer, .questionId = questionId, .yes = yes});
}

void Dialog::Close() {
  // The flag is set before stopping the worker so the running request sees it, while the waiting
  // ones are dropped.
  services_.state.core.abandoned = true;
  worker_.Stop();
  view_.Close();
}

void Dialog::PollProgress(core::ScanClock::time_point now) {
  std::string text = core::ProgressText(services_.state.core.progress.Snapshot(now));
  // The view is called only when the text differs from what it last showed.
  if (text == shownProgress_) return;
  shownProgress_ = std::move(text);
  view_.ShowProgress(shownProgress_);
}

void Dialog::Run(const Request& request) {
  const Services& s = services_;
  switch (request.kind) {
    case Request::Kind::kRefresh:
      return RefreshDeviceList(s, "", "");
    case Request::Kind::kSelect:
      return ShowDriveReport(s, std::string(1, request.letter), "");
    case Request::Kind::kDeviceChange:
      return HandleDeviceChange(s, request.change);
    case Request::Kind::kClickLabel:
      return ui::ClickLabel(s, request.controlId);
    case Request::Kind::kClickLink:
      return ui::ClickLink(s, request.linkText);
    case Request::Kind::kAnswer:
      return AnswerVerification(s, request.questionId, request.yes);
  }
}

}  // namespace zentrova::ui
