#include "service/stores/wal_checkpointer.h"

#include <sqlite3.h>

#include <stdexcept>

namespace zentrova::service {

namespace {

// Long enough to open the database while the writer migrates it.
constexpr int kOpenWaitMs = 5000;
// How long a RESTART checkpoint waits for the writer and the readers: a
// commit takes well under this; longer, and the next turn tries again.
constexpr int kRestartWaitMs = 50;

// The frames in the log and the frames copied back, as the checkpoint
// counts them; -1 each when the connection sees no log.
struct Frames {
  int rc = SQLITE_OK;
  int log = -1;
  int copied = -1;
};

Frames CheckpointOf(sqlite3* db, int mode) {
  Frames frames;
  frames.rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &frames.log, &frames.copied);
  return frames;
}

[[noreturn]] void Refuse(sqlite3* db, const std::string& why) {
  sqlite3_close(db);
  throw std::runtime_error("cannot checkpoint the database: " + why);
}

}  // namespace

WalCheckpointer::WalCheckpointer(const std::string& path, const WalSettings& settings)
    : settings_(settings) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    Refuse(db_, db_ ? sqlite3_errmsg(db_) : "out of memory");
  }
  sqlite3_busy_timeout(db_, kOpenWaitMs);
  // The read that makes this connection see the log.
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    Refuse(db_, sqlite3_errmsg(db_));
  }
  if (const Frames first = CheckpointOf(db_, SQLITE_CHECKPOINT_PASSIVE);
      first.rc != SQLITE_OK || first.log < 0) {
    Refuse(db_, first.rc != SQLITE_OK ? sqlite3_errmsg(db_) : "the database has no log");
  }
  sqlite3_busy_timeout(db_, kRestartWaitMs);
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

WalCheckpointer::~WalCheckpointer() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  sqlite3_close(db_);
}

void WalCheckpointer::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Wakes at the interval, when the writer asks, or at once when the store stops.
    wake_.wait_for(lock, stop, settings_.interval, [this] { return woken_; });
    if (stop.stop_requested()) return;
    woken_ = false;
    lock.unlock();
    Checkpoint();
    lock.lock();
  }
}

// A checkpoint that cannot run now (busy) simply runs at the next turn.
// The writer starts the log again only when its transaction begins with
// every frame copied back; under a steady load that seldom falls between
// two commits, so a long log gets a RESTART checkpoint: it waits briefly
// for the writer, copies the rest and lets the next commit start the log
// again.
void WalCheckpointer::Checkpoint() {
  const Frames passive = CheckpointOf(db_, SQLITE_CHECKPOINT_PASSIVE);
  if (passive.rc == SQLITE_OK && passive.log >= settings_.restartFrames) {
    CheckpointOf(db_, SQLITE_CHECKPOINT_RESTART);
  }
}

}  // namespace zentrova::service
