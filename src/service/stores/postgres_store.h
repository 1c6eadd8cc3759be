#pragma once
// Observations in PostgreSQL, shared by several service instances. Every
// statement is prepared and bound; no SQL is built from a value. Device
// texts are kept as bytea (they may be any bytes). A lost connection makes
// the calls throw StoreUnavailable until the database answers again; the
// store reconnects by itself on the next call.

#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <string>

#include "service/observation_store.h"

namespace zentrova::service {

class PostgresStore : public ObservationStore {
 public:
  // Connects and migrates; throws StoreUnavailable when the database
  // cannot be reached or migrated.
  explicit PostgresStore(std::string url);
  ~PostgresStore() override;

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
  pqxx::connection& Connection();
  template <typename Work>
  auto Run(Work work);

  std::string url_;
  std::mutex mutex_;
  std::unique_ptr<pqxx::connection> connection_;
};

}  // namespace zentrova::service
