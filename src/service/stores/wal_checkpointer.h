#pragma once
// Keeps the WAL's checkpoints off the request path. SQLite's automatic
// checkpoint runs in the commit that crosses its threshold, so every few
// dozen observations one request paid for copying the log back and for the
// fsync of the database: the latency's long tail. Here a thread with a
// connection of its own copies the log back at a fixed interval, PASSIVE:
// it neither waits for nor blocks the writer and the readers.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

struct sqlite3;

namespace zentrova::service {

class WalCheckpointer {
 public:
  // Opens its connection to the database at `path`; throws
  // std::runtime_error when it cannot.
  WalCheckpointer(const std::string& path, std::chrono::milliseconds interval);
  // Stops the thread and closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

 private:
  void Run(std::stop_token stop);

  sqlite3* db_ = nullptr;
  std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace zentrova::service
