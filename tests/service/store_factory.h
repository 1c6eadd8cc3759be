#pragma once
// The observation stores under test: each test gets a fresh, empty store.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/observation_store.h"
#include "support/postgres_cluster.h"

namespace zentrova::service::testing {

struct StoreFactory {
  std::string name;
  // Empty when the store cannot run here; `why` then says what is missing.
  std::function<std::unique_ptr<ObservationStore>()> make;
  std::string why;
  // A store opened on a database that already held what `sql` made, as an
  // older service left it: the statements run in order before the store
  // opens (and migrates) it.
  std::function<std::unique_ptr<ObservationStore>(const std::vector<std::string>& sql)> makeAfter;
};

StoreFactory SqliteFactory();
// The PostgreSQL store makes a fresh database in `cluster` for each test.
StoreFactory PostgresFactory(zentrova::testing::PostgresCluster* cluster);

}  // namespace zentrova::service::testing
