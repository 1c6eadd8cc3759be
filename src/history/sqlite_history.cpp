/*
 * Keeps the health history in one SQLite table, readings, with one row per inspection. The
 * constructor opens or creates the file, sets a busy wait and brings the schema up to this version
 * before any other call. Append and Readings each prepare their own statement from SQL built out
 * of the measure list, so the measure columns follow Measure order in the table, in the insert and
 * in the select.
 */
#include <sqlite3.h>

#include <string_view>

#include "history/history_store.h"

namespace zentrova::history {

namespace {

// The columns of the measures: their keys in Measure order, made into
// snake case. The SQL is built from these constants only; every value is
// bound.
std::string ColumnOf(std::string_view key) {
  // Each upper-case ASCII letter becomes "_" plus its lower-case form, so "availableSparePercent"
  // gives "available_spare_percent". Every other character passes unchanged.
  std::string column;
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') {
      column += '_';
      column += static_cast<char>(c - 'A' + 'a');
    } else {
      column += c;
    }
  }
  return column;
}

// Puts each measure's column after ", " and before the suffix. With " INTEGER" the text starts ",
// temperature_celsius INTEGER, power_on_hours INTEGER". With "" it gives the bare names for the
// insert and select lists.
std::string MeasureColumns(std::string_view suffix) {
  std::string text;
  for (const MeasureInfo& info : Measures())
    text += ", " + ColumnOf(info.key) + std::string(suffix);
  return text;
}

std::string CreateSql() {
  return "CREATE TABLE IF NOT EXISTS readings (id INTEGER PRIMARY KEY, disk TEXT NOT NULL,"
         " model TEXT NOT NULL, time TEXT NOT NULL, kind TEXT NOT NULL, verdict TEXT NOT NULL" +
         MeasureColumns(" INTEGER") +
         ");"
         " CREATE INDEX IF NOT EXISTS readings_of_disk ON readings (disk, id);";
}

std::string InsertSql() {
  std::string marks;
  // One mark per measure follows the five marks of disk, model, time, kind and verdict, which
  // makes 16 parameters in all.
  for (std::size_t i = 0; i < kMeasureCount; ++i) marks += ", ?";
  return "INSERT INTO readings (disk, model, time, kind, verdict" + MeasureColumns("") +
         ") VALUES (?, ?, ?, ?, ?" + marks + ")";
}

std::string SelectSql() {
  return "SELECT time, kind, verdict" + MeasureColumns("") +
         " FROM readings WHERE disk = ? ORDER BY id";
}

// The first bound parameter of the measures in InsertSql, and the first
// result column of them in SelectSql.
constexpr int kFirstMeasureParameter = 6;
// Parameters count from 1, after five text values. Result columns count from 0, after time, kind
// and verdict.
constexpr int kFirstMeasureColumn = 3;
// Passed to sqlite3_busy_timeout: a file locked by another connection is retried for up to this
// long before a call fails as busy.
constexpr int kBusyWaitMs = 2000;

// Owns one prepared statement and finalizes it when it leaves scope, so a throw from Fail does not
// leak it. A failed prepare throws with the file name and SQLite's message.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const std::string& where) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      throw HistoryError(where + ": " + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string TextColumn(sqlite3_stmt* stmt, int index) {
  const unsigned char* text = sqlite3_column_text(stmt, index);
  return text ? reinterpret_cast<const char*>(text) : "";
}

class SqliteHistory final : public HistoryStore {
 public:
  explicit SqliteHistory(const std::filesystem::path& path) : where_(path.string()) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(where_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // On failure SQLite may still hand back a handle that carries the error message. A null
      // handle means it could not allocate one.
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw HistoryError(where_ + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    try {
      // The destructor does not run when the constructor throws, so the handle is closed here
      // before the error is rethrown.
      Migrate();
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
  ~SqliteHistory() override { sqlite3_close(db_); }
  SqliteHistory(const SqliteHistory&) = delete;
  SqliteHistory& operator=(const SqliteHistory&) = delete;

  void Append(const std::string& diskKey, const std::string& model,
              const DiskReading& reading) override {
    Statement insert(db_, InsertSql(), where_);
    sqlite3_stmt* stmt = insert.get();
    BindText(stmt, 1, diskKey);
    BindText(stmt, 2, model);
    BindText(stmt, 3, reading.time);
    BindText(stmt, 4, reading.kind);
    BindText(stmt, 5, reading.verdict);
    for (std::size_t i = 0; i < kMeasureCount; ++i) {
      const int index = kFirstMeasureParameter + static_cast<int>(i);
      if (reading.values[i]) {
        sqlite3_bind_int64(stmt, index, *reading.values[i]);
      } else {
        sqlite3_bind_null(stmt, index);
      }
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) Fail();
  }

  std::vector<DiskReading> Readings(const std::string& diskKey) override {
    Statement select(db_, SelectSql(), where_);
    sqlite3_stmt* stmt = select.get();
    BindText(stmt, 1, diskKey);
    std::vector<DiskReading> out;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(ReadingOf(stmt));
    if (step != SQLITE_DONE) Fail();
    return out;
  }

 private:
  static DiskReading ReadingOf(sqlite3_stmt* stmt) {
    DiskReading reading{
        .time = TextColumn(stmt, 0), .kind = TextColumn(stmt, 1), .verdict = TextColumn(stmt, 2)};
    for (std::size_t i = 0; i < kMeasureCount; ++i) {
      const int column = kFirstMeasureColumn + static_cast<int>(i);
      if (sqlite3_column_type(stmt, column) != SQLITE_NULL) {
        reading.values[i] = sqlite3_column_int64(stmt, column);
      }
    }
    return reading;
  }

  [[noreturn]] void Fail() const { throw HistoryError(where_ + ": " + sqlite3_errmsg(db_)); }

  void Execute(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }

  int SchemaVersion() {
    Statement version(db_, "PRAGMA user_version", where_);
    if (sqlite3_step(version.get()) != SQLITE_ROW) Fail();
    return sqlite3_column_int(version.get(), 0);
  }

  // A new file gets the schema; a file of this version is used as it is.
  void Migrate() {
    // A new file reports user_version 0 and gets the table. A higher version is refused and the
    // file is left untouched.
    const int version = SchemaVersion();
    if (version == kHistorySchemaVersion) return;
    if (version > kHistorySchemaVersion) {
      throw HistoryError(where_ + ": made by a newer version of Zentrova (schema " +
                         std::to_string(version) + ")");
    }
    // BEGIN IMMEDIATE takes the write lock first, so two processes opening a new file at once do
    // not both create the schema. On failure the transaction is rolled back, the rollback's own
    // result is ignored, and the error is rethrown.
    Execute("BEGIN IMMEDIATE");
    try {
      Execute(CreateSql());
      Execute("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
      Execute("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::string where_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<HistoryStore> OpenHistoryStore(const std::filesystem::path& path) {
  return std::make_unique<SqliteHistory>(path);
}

}  // namespace zentrova::history
