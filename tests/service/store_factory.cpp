#include "store_factory.h"

#include "service/stores/postgres_store.h"
#include "service/stores/sqlite_store.h"
#include "support/scratch_dir.h"

namespace zentrova::service::testing {

namespace {

// A store that owns the directory of its file.
class ScratchSqliteStore : public SqliteStore {
 public:
  explicit ScratchSqliteStore(std::unique_ptr<zentrova::testing::ScratchDir> dir)
      : SqliteStore(dir->File("observations.db")), dir_(std::move(dir)) {}

 private:
  std::unique_ptr<zentrova::testing::ScratchDir> dir_;
};

}  // namespace

StoreFactory SqliteFactory() {
  return {"SQLite",
          [] {
            return std::make_unique<ScratchSqliteStore>(
                std::make_unique<zentrova::testing::ScratchDir>());
          },
          {}};
}

StoreFactory PostgresFactory(zentrova::testing::PostgresCluster* cluster) {
  if (auto missing = zentrova::testing::PostgresCluster::Missing()) {
    return {"PostgreSQL", nullptr, *missing};
  }
  return {"PostgreSQL",
          [cluster] { return std::make_unique<PostgresStore>(cluster->NewDatabase()); },
          {}};
}

}  // namespace zentrova::service::testing
