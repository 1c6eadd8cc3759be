#pragma once
// The refresh worker: one thread that runs the dialog's requests (refreshes,
// reports, device changes, commands) one after the other, so that no two
// of them ever work on the drive information table at the same time.
//
// Posting never waits for the running request: the view's thread stays
// free while a scan or a web request takes its time. A request equal to
// the last one still waiting is merged into it (one physical removal
// brings several equal device notifications). Stopping never waits either:
// the running request ends on the worker's thread, and the destructor
// joins it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ui/device_change.h"

namespace zentrova::ui {

struct Request {
  enum class Kind { kRefresh, kSelect, kDeviceChange, kClickLabel, kClickLink, kAnswer };
  Kind kind = Kind::kRefresh;
  char letter = 0;       // kSelect
  DeviceChange change;   // kDeviceChange
  int controlId = 0;     // kClickLabel
  std::string linkText;  // kClickLink
  int questionId = 0;    // kAnswer
  bool yes = false;      // kAnswer
  bool operator==(const Request&) const = default;
};

class RefreshWorker {
 public:
  using Handler = std::function<void(const Request&)>;

  explicit RefreshWorker(Handler handler);
  // Drops the requests still waiting, lets the running one end, and joins.
  ~RefreshWorker();
  RefreshWorker(const RefreshWorker&) = delete;
  RefreshWorker& operator=(const RefreshWorker&) = delete;

  void Post(Request request);
  // Drops the requests still waiting and every later one; the running
  // request goes on to its end. Returns at once.
  void Stop();
  // Returns once nothing runs and nothing waits, or once stopped (front
  // ends without an event loop, tests). Never called on a view's thread.
  void WaitIdle();
  // The same, for at most `timeout`; true when it did not time out.
  bool WaitIdleFor(std::chrono::milliseconds timeout);
  // True when nothing runs and nothing waits; never waits itself.
  bool Idle() const;
  // Requests posted so far that were merged into a waiting equal one.
  std::uint64_t merged() const;

 private:
  void Run();
  bool IdleOrStopped() const { return (!running_ && waiting_.empty()) || stopping_; }  // locked

  Handler handler_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Request> waiting_;
  bool running_ = false;
  bool stopping_ = false;
  std::uint64_t merged_ = 0;
  std::thread thread_;  // last: starts after everything above exists
};

}  // namespace zentrova::ui
