/*
 * Stores observations in one SQLite file through one connection guarded by a timed mutex. The
 * constructor opens the file, switches it to WAL, migrates it, prepares every statement of kSql
 * once and starts the checkpoint thread. Each public call then takes the mutex, binds a prepared
 * statement, steps it and resets it. Record inserts the raw observation and upserts the per-device
 * summary tables in one BEGIN IMMEDIATE transaction. The queries count rows of those summary
 * tables, and Purge deletes by a cutoff. A WAL hook runs after each commit and either wakes the
 * checkpointer or copies a long log back itself.
 */
#include "service/stores/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "service/capacity_verdicts.h"
#include "service/stores/schema.h"

namespace zentrova::service {

namespace {

// The values index statements_, which the constructor fills in kSql order, so the enum and kSql
// must list statements in the same order. kStatementCount sizes kSql and must stay last.
enum StatementId {
  kInsertObservation,
  kUpsertController,
  kUpsertFlash,
  kControllersOfRevision,
  kControllersOfAnyRevision,
  kUpsertSsdController,
  kSsdControllers,
  kFlashIds,
  kUpsertCapacity,
  kCapacityVerdicts,
  kHealth,
  kCountObservations,
  kPurgeObservations,
  kPurgeControllers,
  kPurgeFlash,
  kPurgeSsdControllers,
  kPurgeCapacity,
  kBegin,
  kCommit,
  kRollback,
  kStatementCount,
};

// In StatementId order.
constexpr const char* kSql[kStatementCount] = {
    "INSERT INTO observations (kind, received_at, vid, pid, revision, vendor, product, max_power,"
    " controller_vendor, controller_model, flash_id, flash_count1, flash_count2, align, capacity,"
    " ssd_firmware, program_version, serial_hash, capacity_verdict, usable_bytes, claimed_bytes)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO device_controllers (vid, pid, revision, device_key, controller_vendor,"
    " controller_model, last_seen) VALUES (?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT DO UPDATE SET last_seen = excluded.last_seen",
    "INSERT INTO device_flash (vid, pid, flash_id, device_key, last_seen) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT DO UPDATE SET last_seen = excluded.last_seen",
    "SELECT controller_vendor, controller_model, COUNT(*) AS n FROM device_controllers"
    " WHERE vid = ? AND pid = ? AND revision = ? GROUP BY controller_vendor, controller_model"
    " ORDER BY n DESC, controller_vendor, controller_model LIMIT ?",
    "SELECT controller_vendor, controller_model, COUNT(*) AS n FROM device_controllers"
    " WHERE vid = ? AND pid = ? GROUP BY controller_vendor, controller_model"
    " ORDER BY n DESC, controller_vendor, controller_model LIMIT ?",
    "INSERT INTO ssd_controllers (product_model, device_key, controller_vendor, controller_model,"
    " last_seen) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT DO UPDATE SET last_seen = excluded.last_seen",
    "SELECT controller_vendor, controller_model, COUNT(*) AS n FROM ssd_controllers"
    " WHERE product_model = ? GROUP BY controller_vendor, controller_model"
    " ORDER BY n DESC, controller_vendor, controller_model LIMIT ?",
    "SELECT flash_id, COUNT(*) AS n FROM device_flash WHERE vid = ? AND pid = ?"
    " GROUP BY flash_id ORDER BY n DESC, flash_id LIMIT ?",
    "INSERT INTO device_capacity (vid, pid, device_key, counterfeit, last_seen)"
    " VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT DO UPDATE SET last_seen = max(last_seen, excluded.last_seen)",
    "SELECT COUNT(DISTINCT device_key),"
    " COUNT(DISTINCT CASE WHEN counterfeit = 1 THEN device_key END)"
    " FROM device_capacity WHERE vid = ? AND pid = ?",
    // Reads the first page and the newest leaf of the observations, where
    // the next write goes.
    "SELECT (SELECT max(version) FROM schema_migrations), (SELECT max(id) FROM observations)",
    "SELECT COUNT(*) FROM observations",
    "DELETE FROM observations WHERE received_at < ?",
    "DELETE FROM device_controllers WHERE last_seen < ?",
    "DELETE FROM device_flash WHERE last_seen < ?",
    "DELETE FROM ssd_controllers WHERE last_seen < ?",
    "DELETE FROM device_capacity WHERE last_seen < ?",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// How long a commit that finds the log too long waits for the checkpoint
// thread's checkpoint to end, and how often it tries meanwhile.
constexpr auto kBackstopWait = std::chrono::seconds(5);
// With a 5 s wait and a 1 ms pause, a blocked commit retries about 5000 times before giving up.
constexpr auto kBackstopRetry = std::chrono::milliseconds(1);

}  // namespace

// One prepared statement; Reset() after every use.
class SqliteStore::Statement {
 public:
  // A length of -1 makes SQLite read the SQL up to its terminating NUL. A failed prepare throws,
  // which aborts the store's constructor.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw StoreUnavailable(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
  }
  // sqlite3_finalize accepts a null statement, so a Statement whose prepare failed can still be
  // destroyed.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before Step. Each
  // setter returns *this so that binds can be chained.
  Statement& Bytes(int index, const std::string& value) {
    Check(sqlite3_bind_blob(stmt_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Text(int index, const std::string& value) {
    Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Int(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  // True while a row is there.
  bool Step() {
    // On an error the statement is reset before the throw, so the next call can use the shared
    // prepared statement again. The message is copied before the reset.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string why = sqlite3_errmsg(db_);
    Reset();
    throw StoreUnavailable("the observation store failed: " + why);
  }
  std::string Column(int index) {
    // Columns are read as blobs whether they hold TEXT or BLOB. A NULL or zero-length value yields
    // an empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
                : std::string();
  }
  std::int64_t ColumnInt(int index) { return sqlite3_column_int64(stmt_, index); }
  void Reset() {
    // Clearing the bindings as well keeps one call's values from reaching the next call on the
    // same statement.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw StoreUnavailable(std::string("cannot bind: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Runs a statement to its end and resets it.
template <typename S>
void Run(S& statement) {
  // Rows are discarded; only completion or an error matters.
  while (statement.Step()) {
  }
  statement.Reset();
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // The handle is null only when SQLite could not allocate it. Otherwise it must be closed even
    // though opening failed.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreUnavailable("cannot open the observation database " + path + ": " + why);
  }
  try {
    // The 5000 ms busy time-out lets a call wait out the locks held by the checkpointer's
    // connection or by another process instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    // A read-only file is refused here, so the failure happens at startup rather than at the first
    // write.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      throw StoreUnavailable("the file is read-only");
    }
    // A committed observation survives the end of the process; WAL keeps
    // readers and the writer apart.
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
    // The limit is applied in bytes, so the log file shrinks back to kLogKeptBytes once it has
    // been restarted.
    Execute(("PRAGMA journal_size_limit = " + std::to_string(kLogKeptBytes)).c_str());
    // Migration must come first, because the statements of kSql name tables that only the
    // migrations create and would fail to prepare without them.
    Migrate();
    for (const char* sql : kSql) statements_.push_back(std::make_unique<Statement>(db_, sql));
    // Checkpoints start last, after WAL mode is on, because the checkpointer refuses a database
    // that has no log.
    StartCheckpoints();
  } catch (const StoreUnavailable& e) {
    // The statements are finalized before the connection is closed.
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreUnavailable("cannot use the observation database " + path + ": " + e.what());
  }
}

SqliteStore::~SqliteStore() {
  // The hook is removed first, so no commit callback reaches a store that is being destroyed.
  if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
  // The checkpointer goes before the statements and the connection, so its connection closes first
  // and this one is the last to close. Statements are finalized before sqlite3_close because open
  // statements keep it from closing.
  checkpointer_.reset();
  statements_.clear();
  if (db_) sqlite3_close(db_);
}

// The log is copied back by a thread of its own, woken by the commits that
// leave it long; a commit that finds it longer still copies it back itself.
// Without the thread, SQLite's automatic checkpoint does it, as by default.
void SqliteStore::StartCheckpoints() {
  try {
    checkpointer_ = std::make_unique<WalCheckpointer>(path_, WalSettings{});
  } catch (const std::runtime_error&) {
    return;
  }
  sqlite3_wal_hook(db_, &SqliteStore::AfterCommit, this);
}

// frames is the length of the log after this commit. At 4096 frames or more the commit copies the
// log back itself. From wakeFrames up to 4095 it only wakes the thread, and below wakeFrames it
// does nothing. Installing a hook replaces SQLite's automatic checkpoint, which is why this
// backstop is needed.
int SqliteStore::AfterCommit(void* self, sqlite3* db, const char* name, int frames) {
  auto* store = static_cast<SqliteStore*>(self);
  if (frames >= kLogBackstopFrames) {
    CopyLogBack(db, name);
  } else if (frames >= WalSettings{}.wakeFrames && store->checkpointer_) {
    store->checkpointer_->Wake();
  }
  return SQLITE_OK;
}

// The thread fell behind: this commit copies the log back itself (RESTART,
// so that the next commit starts the log again), waiting while the
// thread's own checkpoint runs (one runs at a time). The store's lock is
// held: no commit adds to the log meanwhile.
void SqliteStore::CopyLogBack(sqlite3* db, const char* name) {
  const auto until = std::chrono::steady_clock::now() + kBackstopWait;
  // The loop retries only while the checkpoint reports SQLITE_BUSY and the deadline has not
  // passed. Any other outcome ends it, and the result is not reported.
  while (sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) ==
             SQLITE_BUSY &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kBackstopRetry);
  }
}

void SqliteStore::Execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // sqlite3_exec allocates its message, which must be freed with sqlite3_free after it has been
    // copied.
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StoreUnavailable(why);
  }
}

void SqliteStore::Migrate() {
  Execute(
      "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
      " applied_at INTEGER NOT NULL)");
  for (const Migration& migration : SqliteMigrations()) {
    // Each version is looked up on its own, so a restart after a partial run applies only the
    // versions still missing.
    Statement applied(db_, "SELECT 1 FROM schema_migrations WHERE version = ?");
    applied.Int(1, migration.version);
    if (applied.Step()) continue;
    // IMMEDIATE takes the write lock at once, so two processes cannot apply the same version
    // together.
    Execute("BEGIN IMMEDIATE");
    try {
      for (std::string_view sql : migration.statements) Execute(std::string(sql).c_str());
      Statement record(
          db_, "INSERT INTO schema_migrations (version, applied_at) VALUES (?, strftime('%s'))");
      record.Int(1, migration.version);
      Run(record);
      Execute("COMMIT");
    } catch (...) {
      // The rollback's own result is ignored, so the original error is the one rethrown.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

// at() throws std::out_of_range for an index outside the prepared statements.
SqliteStore::Statement& SqliteStore::Prepared(int which) { return *statements_.at(which); }

// Only StoreUnavailable is recorded in writes_, which Problem reports. Other exceptions pass
// through unrecorded.
void SqliteStore::Record(const Observation& o) {
  std::lock_guard lock(mutex_);
  try {
    Write(o);
    writes_.Succeeded();
  } catch (const StoreUnavailable& e) {
    writes_.Failed(e.what());
    throw;
  }
}

void SqliteStore::Write(const Observation& o) {
  // BEGIN IMMEDIATE, so the insert and every upsert commit or roll back together.
  Run(Prepared(kBegin));
  try {
    Statement& insert = Prepared(kInsertObservation);
    insert.Text(1, o.kind).Int(2, o.receivedAt).Bytes(3, o.vid).Bytes(4, o.pid);
    insert.Bytes(5, o.revision).Bytes(6, o.vendor).Bytes(7, o.product).Bytes(8, o.maxPower);
    insert.Bytes(9, o.controllerVendor).Bytes(10, o.controllerModel).Bytes(11, o.flashId);
    insert.Bytes(12, o.flashCount1).Bytes(13, o.flashCount2).Bytes(14, o.align);
    insert.Bytes(15, o.capacity).Bytes(16, o.ssdFirmware).Bytes(17, o.programVersion);
    insert.Text(18, o.serialHash).Text(19, o.capacityVerdict).Text(20, o.usableBytes);
    insert.Text(21, o.claimedBytes);
    Run(insert);
    // Devices are keyed by serial hash. Without one, the new row id stands in: with row id 42 the
    // key is "obs:42". Two observations with the same hash share a key, so the upserts only
    // refresh last_seen.
    const std::string deviceKey = o.serialHash.empty()
                                      ? "obs:" + std::to_string(sqlite3_last_insert_rowid(db_))
                                      : o.serialHash;
    // A controller is counted only when both its vendor and its model are known.
    if (!o.controllerVendor.empty() && !o.controllerModel.empty()) {
      Statement& upsert = Prepared(kUpsertController);
      upsert.Bytes(1, o.vid).Bytes(2, o.pid).Bytes(3, o.revision).Text(4, deviceKey);
      upsert.Bytes(5, o.controllerVendor).Bytes(6, o.controllerModel).Int(7, o.receivedAt);
      Run(upsert);
      // For SSD reports, the product text is filed as the product model that SsdControllers looks
      // up.
      if (o.kind == kSsdReportKind) {
        Statement& ssd = Prepared(kUpsertSsdController);
        ssd.Bytes(1, o.product).Text(2, deviceKey).Bytes(3, o.controllerVendor);
        ssd.Bytes(4, o.controllerModel).Int(5, o.receivedAt);
        Run(ssd);
      }
    }
    if (!o.flashId.empty()) {
      Statement& upsert = Prepared(kUpsertFlash);
      upsert.Bytes(1, o.vid).Bytes(2, o.pid).Bytes(3, o.flashId).Text(4, deviceKey);
      upsert.Int(5, o.receivedAt);
      Run(upsert);
    }
    if (!o.capacityVerdict.empty()) {
      Statement& upsert = Prepared(kUpsertCapacity);
      upsert.Bytes(1, o.vid).Bytes(2, o.pid).Text(3, deviceKey);
      // IsCounterfeitVerdict maps the verdict to 1 or 0, which becomes part of the device_capacity
      // key.
      upsert.Int(4, IsCounterfeitVerdict(o.capacityVerdict) ? 1 : 0).Int(5, o.receivedAt);
      Run(upsert);
    }
    Run(Prepared(kCommit));
  } catch (...) {
    // This runs after any exception, a failed COMMIT included, so the connection never stays
    // inside an open transaction.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<ControllerCount> SqliteStore::Controllers(const std::string& vid,
                                                      const std::string& pid,
                                                      const std::string& revision) {
  std::lock_guard lock(mutex_);
  // An empty revision selects the query that has no revision parameter. The limit then moves from
  // the fourth placeholder to the third.
  Statement& query =
      Prepared(revision.empty() ? kControllersOfAnyRevision : kControllersOfRevision);
  query.Bytes(1, vid).Bytes(2, pid);
  if (!revision.empty()) query.Bytes(3, revision);
  query.Int(revision.empty() ? 3 : 4, kMaxListed);
  std::vector<ControllerCount> list;
  while (query.Step()) list.push_back({query.Column(0), query.Column(1), query.ColumnInt(2)});
  query.Reset();
  return list;
}

std::vector<ControllerCount> SqliteStore::SsdControllers(const std::string& productModel) {
  std::lock_guard lock(mutex_);
  Statement& query = Prepared(kSsdControllers);
  query.Bytes(1, productModel).Int(2, kMaxListed);
  std::vector<ControllerCount> list;
  while (query.Step()) list.push_back({query.Column(0), query.Column(1), query.ColumnInt(2)});
  query.Reset();
  return list;
}

std::vector<FlashIdCount> SqliteStore::FlashIds(const std::string& vid, const std::string& pid) {
  std::lock_guard lock(mutex_);
  Statement& query = Prepared(kFlashIds);
  query.Bytes(1, vid).Bytes(2, pid).Int(3, kMaxListed);
  std::vector<FlashIdCount> list;
  while (query.Step()) list.push_back({query.Column(0), query.ColumnInt(1)});
  query.Reset();
  return list;
}

CapacityVerdictCount SqliteStore::CapacityVerdicts(const std::string& vid, const std::string& pid) {
  std::lock_guard lock(mutex_);
  Statement& query = Prepared(kCapacityVerdicts);
  query.Bytes(1, vid).Bytes(2, pid);
  CapacityVerdictCount count;
  // An aggregate query always returns one row, so a VID/PID that was never seen gives zero and
  // zero.
  if (query.Step()) count = {query.ColumnInt(0), query.ColumnInt(1)};
  query.Reset();
  return count;
}

std::optional<std::string> SqliteStore::Problem(std::chrono::milliseconds wait) {
  // The timed lock lets a health check report a store that is busy for longer than wait instead of
  // blocking behind it.
  std::unique_lock lock(mutex_, wait);
  if (!lock)
    return "the observation store did not answer within " + std::to_string(wait.count()) + " ms";
  // A recorded write failure is reported before the probe runs, since a read can succeed while
  // writes fail.
  if (auto failure = writes_.LastFailure()) return "the last write failed: " + *failure;
  try {
    // The probe reads schema_migrations and the newest observation id, so a broken file or a
    // missing table shows up here.
    Run(Prepared(kHealth));
  } catch (const StoreUnavailable& e) {
    return e.what();
  }
  return std::nullopt;
}

std::int64_t SqliteStore::ObservationCount() {
  std::lock_guard lock(mutex_);
  Statement& query = Prepared(kCountObservations);
  // COUNT(*) always yields one row, so the result of Step is not checked.
  query.Step();
  const std::int64_t count = query.ColumnInt(0);
  query.Reset();
  return count;
}

std::int64_t SqliteStore::Purge(std::int64_t cutoff) {
  std::lock_guard lock(mutex_);
  Run(Prepared(kBegin));
  try {
    Statement& observations = Prepared(kPurgeObservations);
    // Rows with a time strictly below the cutoff are removed; a row stamped exactly at the cutoff
    // stays.
    observations.Int(1, cutoff);
    Run(observations);
    // sqlite3_changes is read right after the observation delete, before the later deletes
    // overwrite it. The returned number therefore counts observations only.
    const std::int64_t removed = sqlite3_changes(db_);
    // The summary tables are pruned by last_seen in the same transaction, so a device seen after
    // the cutoff stays counted even once its older observations are gone.
    for (int which : {kPurgeControllers, kPurgeFlash, kPurgeSsdControllers, kPurgeCapacity}) {
      Statement& purge = Prepared(which);
      purge.Int(1, cutoff);
      Run(purge);
    }
    Run(Prepared(kCommit));
    return removed;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace zentrova::service
