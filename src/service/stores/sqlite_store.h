#pragma once
// Observations in one SQLite file (WAL journal, checkpointed by a thread of
// its own and kept short: see wal_checkpointer.h). Every statement is prepared once and bound; no
// SQL is built from a value.

#include <memory>
#include <mutex>
#include <string>

#include "service/observation_store.h"
#include "service/stores/wal_checkpointer.h"
#include "service/stores/write_status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zentrova::service {

class SqliteStore : public ObservationStore {
 public:
  // Opens (creating it if needed) and migrates the file. Throws
  // StoreUnavailable with a message naming the file when it cannot be
  // opened, written or migrated (a read-only file among them).
  explicit SqliteStore(const std::string& path);

  // Once the log was copied back, the next commit writes it from its start
  // again and cuts the file down to this size.
  static constexpr int kLogKeptBytes = 1 << 20;
  // A commit that leaves this many frames in the log copies it back itself,
  // as SQLite's automatic checkpoint would: the bound of the log when the
  // checkpoint thread falls behind (a frame is a 4 KiB page and 24 bytes).
  static constexpr int kLogBackstopFrames = 4096;
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void Record(const Observation& observation) override;
  std::vector<ControllerCount> Controllers(const std::string& vid, const std::string& pid,
                                           const std::string& revision) override;
  std::vector<ControllerCount> SsdControllers(const std::string& productModel) override;
  std::vector<FlashIdCount> FlashIds(const std::string& vid, const std::string& pid) override;
  CapacityVerdictCount CapacityVerdicts(const std::string& vid, const std::string& pid) override;
  std::int64_t ObservationCount() override;
  std::int64_t Purge(std::int64_t cutoff) override;
  std::optional<std::string> Problem(std::chrono::milliseconds wait) override;

 private:
  class Statement;
  void Execute(const char* sql);
  void Migrate();
  void Write(const Observation& observation);
  void StartCheckpoints();
  static int AfterCommit(void* self, sqlite3* db, const char* name, int frames);
  static void CopyLogBack(sqlite3* db, const char* name);
  Statement& Prepared(int which);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::timed_mutex mutex_;
  WriteStatus writes_;
  std::vector<std::unique_ptr<Statement>> statements_;
  // Destroyed first: its connection closes before the store's last one,
  // which then folds the log into the database.
  std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace zentrova::service
