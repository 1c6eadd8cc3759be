#pragma once
// The dialog over a screen record, on a simulated machine, talking to a
// web service on this machine's loopback.

#include <httplib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "platform/web/curl_web.h"
#include "support/http_test_server.h"
#include "ui/app_state.h"
#include "ui/dialog.h"
#include "ui/screen_record.h"

namespace zentrova::ui {

// The maker's web service as the tests play it: one answer per kind of
// request (an absent answer is an empty body).
struct ServiceAnswers {
  std::string identity;
  std::string flash;
  std::string version;
  std::string ssd;
};

enum class RequestKind { kIdentity, kFlash, kVersion, kSsdQuery, kSsdReport };
RequestKind KindOf(const std::string& target);

// A USB flash disk with two partitions (E: and F:, one serial number),
// VID 0951 PID 1643, on a USB 2.1 port, whose controller no probe knows.
std::string TwoPartitionFlashMachine();

class DialogHarness {
 public:
  // `capacity`: the disks a capacity verification may write (none: the
  // dialog offers none).
  explicit DialogHarness(const std::string& machineJson, CapacityAccess* capacity = nullptr);
  ~DialogHarness();

  void Serve(ServiceAnswers answers);  // point the site address at a loopback service
  void GoOffline() { state.net.networkEnabled = false; }
  void Start();              // the start-up refresh, waited for
  void Select(char letter);  // the user selects the entry, waited for
  void Notify(const DeviceChange& change);
  void Wait() { dialog->WaitIdle(); }

  core::Row& Row(char letter) { return state.core.table.row(core::DriveTable::IndexOf(letter)); }
  std::string Pane() const { return screen.screen().pane; }
  // Request targets the service received, of one kind.
  std::vector<std::string> Sent(RequestKind kind) const;

  AppState state;
  std::unique_ptr<platform::sim::SimMachine> machine;
  platform::CurlWeb web;
  ScreenRecord screen;
  std::unique_ptr<Dialog> dialog;

 private:
  ServiceAnswers answers_;
  std::unique_ptr<testing::HttpTestServer> server_;
};

}  // namespace zentrova::ui
