#pragma once
// Keeps most of the WAL's checkpoints off the request path. A thread with a
// connection of its own copies the log back into the database, PASSIVE (it
// neither waits for nor blocks the writer and the readers), at a fixed
// interval and whenever a commit leaves the log long. A log longer still
// gets a RESTART checkpoint, which waits briefly for the writer so that the
// next commit writes the log from its start again (and cuts the file to the
// writer's journal_size_limit).
//
// A connection sees the log only once it has read the database: before
// that, a checkpoint finds no log, returns success and copies nothing. The
// constructor reads the database and makes sure a checkpoint sees the log.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

struct sqlite3;

namespace zentrova::service {

struct WalSettings {
  // How often the log is copied back when the writer does not ask sooner.
  std::chrono::milliseconds interval{250};
  // A commit that leaves at least this many frames in the log wakes the thread.
  int wakeFrames = 256;
  // A log this long gets a RESTART checkpoint after the PASSIVE one.
  int restartFrames = 1024;
};

class WalCheckpointer {
 public:
  // Opens its connection to the database at `path` (in WAL mode); throws
  // std::runtime_error when it cannot or when a checkpoint cannot see the log.
  WalCheckpointer(const std::string& path, const WalSettings& settings);
  // Stops the thread and closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Asks for a checkpoint now (the writer's commit found the log long).
  void Wake();

 private:
  void Run(std::stop_token stop);
  void Checkpoint();

  sqlite3* db_ = nullptr;
  WalSettings settings_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool woken_ = false;
  std::jthread thread_;
};

}  // namespace zentrova::service
