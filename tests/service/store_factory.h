#pragma once
// The observation stores under test: each test gets a fresh, empty store.

#include <functional>
#include <memory>
#include <string>

#include "service/observation_store.h"

namespace zentrova::service::testing {

struct StoreFactory {
  std::string name;
  // Empty when the store cannot run here; `why` then says what is missing.
  std::function<std::unique_ptr<ObservationStore>()> make;
  std::string why;
};

StoreFactory SqliteFactory();
StoreFactory PostgresFactory();

}  // namespace zentrova::service::testing
