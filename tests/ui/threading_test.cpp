// The refresh worker and the view's thread: requests run one at a time in
// order, equal waiting requests are merged, and nothing the view's thread
// does waits for a running scan: not the user's actions, not the progress
// it polls, not closing the dialog. Run under ThreadSanitizer as well.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "dialog_harness.h"
#include "platform/forwarding_platform.h"
#include "support/machine.h"
#include "support/memory_files.h"
#include "ui/refresh_worker.h"

namespace zentrova::ui {
namespace {

// A gate the worker waits at until the test opens it.
class Gate {
 public:
  void Arrive() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void WaitForArrival() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return arrived_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

TEST(ThreadingTest, WorkerRunsInOrderAndMergesEqualWaitingRequests) {
  Gate gate;
  std::vector<int> ran;  // written by the worker only, read after WaitIdle
  RefreshWorker worker([&](const Request& r) {
    if (r.controlId == 0) gate.Arrive();
    ran.push_back(r.controlId);
  });
  worker.Post({.kind = Request::Kind::kClickLabel, .controlId = 0});
  gate.WaitForArrival();  // the first request is running
  const Request removal{.kind = Request::Kind::kDeviceChange,
                        .change = {kDeviceRemoveComplete, 5, 0, 0}};
  worker.Post({.kind = Request::Kind::kClickLabel, .controlId = 1});
  worker.Post(removal);
  worker.Post(removal);
  worker.Post(removal);
  worker.Post({.kind = Request::Kind::kClickLabel, .controlId = 2});
  worker.Post({.kind = Request::Kind::kClickLabel, .controlId = 2});
  worker.Post({.kind = Request::Kind::kClickLabel, .controlId = 1});
  gate.Open();
  worker.WaitIdle();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 0, 2, 1}));
  EXPECT_EQ(worker.merged(), 3u);
}

// The view's thread of a toolkit: the status display from the worker
// stops at a gate while the test thread acts as the user and the system.
class GatedScreen final : public View {
 public:
  explicit GatedScreen(ScreenRecord& record, Gate& gate) : record_(record), gate_(gate) {}
  void ClearList() override { record_.ClearList(); }
  void AddListEntry(const std::string& e) override { record_.AddListEntry(e); }
  void SelectListEntry(int i) override { record_.SelectListEntry(i); }
  void SetLabelText(ControlId l, const std::string& t) override { record_.SetLabelText(l, t); }
  void SetLabelVisible(ControlId l, bool v) override { record_.SetLabelVisible(l, v); }
  void ShowReport(const std::string& t, const std::vector<LinkRange>& l) override {
    record_.ShowReport(t, l);
  }
  void ShowPaneText(const std::string& t) override { record_.ShowPaneText(t); }
  void ShowProgress(const std::string& t) override { record_.ShowProgress(t); }
  void ShowStatusLog(const std::string& log) override {
    record_.ShowStatusLog(log);
    if (!gated_) {
      gated_ = true;  // worker only
      gate_.Arrive();
    }
  }
  void Repaint() override {}
  void ShowMessageBox(const std::string& t, const std::string& c, MessageIcon i) override {
    record_.ShowMessageBox(t, c, i);
  }
  void AskQuestion(const std::string& t, const std::string& c, int id) override {
    record_.AskQuestion(t, c, id);
  }
  void CopyToClipboard(const std::string& t) override { record_.CopyToClipboard(t); }
  void OpenAddress(const std::string& a) override { record_.OpenAddress(a); }
  void SetWaitCursor(bool) override {}
  void DriveEjected(char letter) override { record_.DriveEjected(letter); }

 private:
  ScreenRecord& record_;
  Gate& gate_;
  bool gated_ = false;
};

TEST(ThreadingTest, DeviceEventsDuringASlowScanWaitTheirTurn) {
  // A slow controller: every command of the probe cascade takes 20 ms.
  std::string machineText = TwoPartitionFlashMachine();
  const std::string plain = R"("flash": { "scsi": [] })";
  machineText.replace(machineText.find(plain), plain.size(),
                      R"("flash": { "scsi": [
                          { "cdb": "06 05 00 00 00 00 00 00 00 00 00 01",
                            "data": { "size": 1024, "ascii": { "0x20": "PhIsOn" },
                                      "at": { "0x94": "01 02 03 0C 05 11", "0x17E": "22 03" } } },
                          { "cdb": "06 56 00 00 80 00 00 00 00 00 00 00", "data": "98 DE 95 32" } ],
                          "delayMs": 20 })");
  auto machine = testing::MachineFromText(machineText);
  AppState state;
  state.net.networkEnabled = false;
  platform::CurlWeb web;
  ScreenRecord record;
  Gate gate;
  GatedScreen view(record, gate);
  Dialog dialog(state, *machine, web, view);

  dialog.Start();
  gate.WaitForArrival();  // the start-up scan has posted its first finding
  // The user and the system act while the scan is stopped: none of this
  // may wait for it.
  dialog.RightClickPane();
  EXPECT_EQ(record.TakeEffects().clipboard, "");
  const DeviceChange otherDevice{kDeviceRemoveComplete, 5, 0, 0};
  dialog.DeviceChanged(otherDevice);
  dialog.DeviceChanged(otherDevice);
  dialog.SelectEntry("[E:\\] whatever");
  gate.Open();
  dialog.WaitIdle();

  EXPECT_EQ(dialog.MergedRequests(), 1u);
  // The later requests ran after the scan, in order: E's report shows.
  const Screen screen = record.screen();
  EXPECT_EQ(screen.list.size(), 2u);
  EXPECT_NE(screen.pane.find("Controller      : Phison"), std::string::npos) << screen.pane;
  EXPECT_EQ(state.ui.currentReport.Get(), screen.pane);
}

// The machine with a device that hangs: its first pass-through request
// waits at the gate until the test opens it, then reaches the machine.
class HangingPlatform final : public platform::ForwardingPlatform {
 public:
  HangingPlatform(platform::Platform& machine, Gate& gate)
      : ForwardingPlatform(machine), gate_(gate) {}
  using Bytes = std::span<std::uint8_t>;
  platform::PassThroughResult ScsiPassThrough(platform::Handle h, Bytes block,
                                              Bytes buffer) override {
    Hang();
    return ForwardingPlatform::ScsiPassThrough(h, block, buffer);
  }
  platform::PassThroughResult AtaPassThrough(platform::Handle h, Bytes block,
                                             Bytes buffer) override {
    Hang();
    return ForwardingPlatform::AtaPassThrough(h, block, buffer);
  }

 private:
  void Hang() {
    if (!hung_.exchange(true)) gate_.Arrive();
  }
  Gate& gate_;
  std::atomic<bool> hung_ = false;
};

// A web service that never answers, counting what it is asked.
class CountingWeb final : public platform::Web {
 public:
  platform::HttpResult HttpGet(const std::string&, const platform::HttpTimeouts&) override {
    ++requests;
    return {false, {}, "no answer"};
  }
  std::atomic<int> requests = 0;
};

TEST(ThreadingTest, ProgressShowsTheDriveOfAScanThatTakesLongAndGoesWhenItEnds) {
  auto machine = testing::MachineFromText(TwoPartitionFlashMachine());
  Gate gate;
  HangingPlatform platform(*machine, gate);
  AppState state;
  CountingWeb web;
  ScreenRecord record;
  Dialog dialog(state, platform, web, record);

  dialog.Start();
  gate.WaitForArrival();  // E:'s first command hangs
  const auto now = core::ScanClock::now();
  dialog.PollProgress(now + std::chrono::seconds(5));
  EXPECT_THAT(record.screen().progress, ::testing::StartsWith("Inspecting E: for "));
  gate.Open();
  dialog.WaitIdle();
  dialog.PollProgress(now + std::chrono::seconds(6));
  EXPECT_EQ(record.screen().progress, "");
}

TEST(ThreadingTest, ClosingWhileACommandHangsReturnsAtOnceAndLeavesNoTrace) {
  auto machine = testing::MachineFromText(TwoPartitionFlashMachine());
  Gate gate;
  HangingPlatform platform(*machine, gate);
  AppState state;
  testing::MemoryFiles files;
  state.core.logFile = core::LogFile(files);
  state.core.switches.debug = true;
  CountingWeb web;
  ScreenRecord record;
  auto dialog = std::make_unique<Dialog>(state, platform, web, record);

  dialog->Start();
  gate.WaitForArrival();
  dialog->SelectEntry("[E:\\] waits behind the scan");
  const Screen shown = record.screen();
  record.TakeEffects();
  const std::optional<std::string> log = state.core.logFile.Read();
  EXPECT_TRUE(machine->Commands().empty());  // the hanging one has not reached it

  // Generous: only a hang fails it.
  auto closing = std::async(std::launch::async, [&dialog] { dialog->Close(); });
  const bool returned = closing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  gate.Open();
  EXPECT_TRUE(returned) << "Close waited for the hanging command";
  closing.get();
  dialog.reset();  // the worker ends the hanging request

  EXPECT_EQ(machine->Commands().size(), 1u);  // the hanging one, and nothing after it
  EXPECT_EQ(record.screen(), shown);
  const StepEffects effects = record.TakeEffects();
  EXPECT_EQ(effects.statusDisplays, 0);
  EXPECT_TRUE(effects.messageBoxes.empty());
  EXPECT_TRUE(effects.opened.empty());
  EXPECT_EQ(web.requests, 0);
  EXPECT_EQ(state.core.logFile.Read(), log);
}

}  // namespace
}  // namespace zentrova::ui
