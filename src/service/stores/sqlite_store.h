#pragma once
// Observations in one SQLite file (WAL journal, checkpointed by a thread of
// its own). Every statement is prepared once and bound; no SQL is built
// from a value.

#include <memory>
#include <mutex>
#include <string>

#include "service/observation_store.h"
#include "service/stores/wal_checkpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zentrova::service {

class SqliteStore : public ObservationStore {
 public:
  // Opens (creating it if needed) and migrates the file. Throws
  // StoreUnavailable with a message naming the file when it cannot be
  // opened, written or migrated (a read-only file among them).
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void Record(const Observation& observation) override;
  std::vector<ControllerCount> Controllers(const std::string& vid, const std::string& pid,
                                           const std::string& revision) override;
  std::vector<ControllerCount> SsdControllers(const std::string& productModel) override;
  std::vector<FlashIdCount> FlashIds(const std::string& vid, const std::string& pid) override;
  std::optional<Observation> LatestFlash(const std::string& vid, const std::string& pid,
                                         const std::string& serialHash) override;
  std::int64_t ObservationCount() override;
  std::int64_t Purge(std::int64_t cutoff) override;

 private:
  class Statement;
  void Execute(const char* sql);
  void Migrate();
  void StartCheckpoints();
  Statement& Prepared(int which);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Statement>> statements_;
  // Destroyed first: its connection closes before the store's last one,
  // which then folds the log into the database.
  std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace zentrova::service
