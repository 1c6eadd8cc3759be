#include "service/stores/wal_checkpointer.h"

#include <sqlite3.h>

#include <stdexcept>

namespace zentrova::service {

WalCheckpointer::WalCheckpointer(const std::string& path, std::chrono::milliseconds interval)
    : interval_(interval) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the database for checkpoints: " + why);
  }
  sqlite3_busy_timeout(db_, 1000);
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

WalCheckpointer::~WalCheckpointer() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  sqlite3_close(db_);
}

void WalCheckpointer::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Wakes at the interval, or at once when the store stops.
    wake_.wait_for(lock, stop, interval_, [] { return false; });
    if (stop.stop_requested()) return;
    // A checkpoint that cannot run now (busy) simply runs at the next turn.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

}  // namespace zentrova::service
