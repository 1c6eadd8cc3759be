#pragma once
// The main dialog's logic, driven by a view: what the user and the system
// do arrives here on the view's thread and is handed to the refresh
// worker; the worker composes and drives the view. The only action done on
// the view's thread itself is the clipboard copy, which must show the last
// report even while a scan runs.
//
// Closing never waits for the running request: from then on the dialog
// shows nothing, sends no device command, starts no web request and writes
// no log line, and the request ends on the worker's thread.

#include <string>

#include "core/scan_progress.h"
#include "platform/platform.h"
#include "ui/app_state.h"
#include "ui/closable_view.h"
#include "ui/device_change.h"
#include "ui/refresh_worker.h"
#include "ui/services.h"
#include "ui/stoppable_web.h"
#include "ui/view.h"

namespace zentrova::ui {

class Dialog {
 public:
  // `state`, `platform`, `web`, `capacity` and `history` must outlive the
  // dialog; `view` need only last until Close. Without `capacity` the
  // dialog offers no capacity verification, without `history` it keeps no
  // health history.
  Dialog(AppState& state, platform::Platform& platform, platform::Web& web, View& view,
         CapacityAccess* capacity = nullptr, HistoryAccess* history = nullptr);
  // Waits for the running request (the ones still waiting are dropped).
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Shows the status log in the pane as it grows, and starts the start-up
  // refresh.
  void Start();

  // The user selected a list entry (its text; the drive letter is its
  // second character).
  void SelectEntry(const std::string& entryText);
  void DeviceChanged(const DeviceChange& change);
  void ClickLabel(int controlId);
  void ClickLink(const std::string& linkText);
  void RightClickPane();
  // The user's answer to a question of the view (View::AskQuestion).
  void AnswerQuestion(int questionId, bool yes);

  // The user closed the dialog (on the view's thread). Returns at once,
  // even while a request waits for a device: the waiting requests are
  // dropped and the running one goes on to its end without showing,
  // sending, requesting or writing anything more. A capacity verification
  // under way stops and puts the disk's blocks back before its request
  // ends; the destructor waits for that. The view is not called after this
  // returns.
  void Close();

  // On the view's thread, about four times a second: shows the scan's
  // progress once it has taken longer than a second, and takes it away
  // when the scan ends.
  void PollProgress(core::ScanClock::time_point now = core::ScanClock::now());

  void WaitIdle() { worker_.WaitIdle(); }
  bool WaitIdleFor(std::chrono::milliseconds timeout) { return worker_.WaitIdleFor(timeout); }
  bool Idle() const { return worker_.Idle(); }
  std::uint64_t MergedRequests() const { return worker_.merged(); }

 private:
  void Run(const Request& request);

  ClosableView view_;
  StoppableWeb web_;
  Services services_;
  std::string shownProgress_;  // the view's thread only
  RefreshWorker worker_;       // last: its thread uses everything above
};

}  // namespace zentrova::ui
