/*
 * Builds the factories the store suite runs over, one per database engine. make gives each test a
 * store on fresh storage: a scratch directory with an SQLite file, or a new database in the
 * PostgreSQL cluster. makeAfter first runs the given statements on such storage and only then
 * opens the store on it.
 */
#include "store_factory.h"

#include <sqlite3.h>

#include <pqxx/pqxx>
#include <stdexcept>

#include "service/stores/postgres_store.h"
#include "service/stores/sqlite_store.h"
#include "support/scratch_dir.h"

namespace zentrova::service::testing {

namespace {

// A store that owns the directory of its file.
class ScratchSqliteStore : public SqliteStore {
 public:
  // Base classes are built before members, so dir->File is called while dir still owns the
  // directory.
  explicit ScratchSqliteStore(std::unique_ptr<zentrova::testing::ScratchDir> dir)
      : SqliteStore(dir->File("observations.db")), dir_(std::move(dir)) {}

 private:
  std::unique_ptr<zentrova::testing::ScratchDir> dir_;
};

// Runs the statements in order; the first that fails closes the connection and throws its message
// along with the statement. A failed open skips the loop and throws after closing.
void RunSqlite(const std::string& path, const std::vector<std::string>& sql) {
  sqlite3* db = nullptr;
  const bool opened = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  for (std::size_t i = 0; opened && i < sql.size(); ++i) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql[i].c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : "unknown error";
      sqlite3_free(error);
      sqlite3_close(db);
      throw std::runtime_error(why + " in: " + sql[i]);
    }
  }
  sqlite3_close(db);
  if (!opened) throw std::runtime_error("cannot open " + path);
}

// All statements run in one transaction, committed only after the last succeeds.
void RunPostgres(const std::string& url, const std::vector<std::string>& sql) {
  pqxx::connection connection(url);
  pqxx::work work(connection);
  for (const std::string& statement : sql) work.exec(statement);
  work.commit();
}

}  // namespace

StoreFactory SqliteFactory() {
  return {"SQLite",
          [] {
            return std::make_unique<ScratchSqliteStore>(
                std::make_unique<zentrova::testing::ScratchDir>());
          },
          {},
          [](const std::vector<std::string>& sql) {
            auto dir = std::make_unique<zentrova::testing::ScratchDir>();
            RunSqlite(dir->File("observations.db"), sql);
            return std::make_unique<ScratchSqliteStore>(std::move(dir));
          }};
}

StoreFactory PostgresFactory(zentrova::testing::PostgresCluster* cluster) {
  // With no cluster to run on, make and makeAfter stay null and why holds the reason, which the
  // suite shows when it skips.
  if (auto missing = zentrova::testing::PostgresCluster::Missing()) {
    return {"PostgreSQL", nullptr, *missing, nullptr};
  }
  return {"PostgreSQL",
          [cluster] { return std::make_unique<PostgresStore>(cluster->NewDatabase()); },
          {},
          [cluster](const std::vector<std::string>& sql) {
            const std::string url = cluster->NewDatabase();
            RunPostgres(url, sql);
            return std::make_unique<PostgresStore>(url);
          }};
}

}  // namespace zentrova::service::testing
