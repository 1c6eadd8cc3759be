/*
 * Runs posted requests one at a time on a single thread, in posting order. Callers and the thread
 * share one mutex-guarded deque and the running and stopping flags. Post appends a request and
 * wakes the thread. Run takes the front request, drops the lock while the handler runs, and
 * signals idle once nothing is left waiting.
 */
#include "ui/refresh_worker.h"

namespace zentrova::ui {

RefreshWorker::RefreshWorker(Handler handler)
    : handler_(std::move(handler)), thread_([this] { Run(); }) {}

RefreshWorker::~RefreshWorker() {
  Stop();
  thread_.join();
}

void RefreshWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
}

void RefreshWorker::Post(Request request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Only the newest waiting request is compared, so A, B, A keeps all three while A, A merges
    // into one.
    if (!waiting_.empty() && waiting_.back() == request) {
      ++merged_;
      return;
    }
    waiting_.push_back(std::move(request));
  }
  wake_.notify_one();
}

void RefreshWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return IdleOrStopped(); });
}

bool RefreshWorker::WaitIdleFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return IdleOrStopped(); });
}

bool RefreshWorker::Idle() const {
  std::lock_guard lock(mutex_);
  return !running_ && waiting_.empty();
}

std::uint64_t RefreshWorker::merged() const {
  std::lock_guard lock(mutex_);
  return merged_;
}

void RefreshWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) break;
    Request request = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = true;
    // Unlocked while the handler runs, so Post, Idle and Stop do not block behind a long request.
    lock.unlock();
    handler_(request);
    lock.lock();
    running_ = false;
    if (waiting_.empty()) idle_.notify_all();
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace zentrova::ui
