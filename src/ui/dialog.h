#pragma once
// The main dialog's logic, driven by a view: what the user and the system
// do arrives here on the view's thread and is handed to the refresh
// worker; the worker composes and drives the view. The only action done on
// the view's thread itself is the clipboard copy, which must show the last
// report even while a scan runs.

#include <string>

#include "platform/platform.h"
#include "ui/app_state.h"
#include "ui/device_change.h"
#include "ui/refresh_worker.h"
#include "ui/services.h"
#include "ui/view.h"

namespace zentrova::ui {

class Dialog {
 public:
  Dialog(AppState& state, platform::Platform& platform, platform::Web& web, View& view);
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

  void WaitIdle() { worker_.WaitIdle(); }
  bool Idle() const { return worker_.Idle(); }
  std::uint64_t MergedRequests() const { return worker_.merged(); }

 private:
  void Run(const Request& request);

  Services services_;
  RefreshWorker worker_;
};

}  // namespace zentrova::ui
