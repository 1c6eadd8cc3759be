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
#include "service/stores/write_status.h"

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
  std::int64_t ObservationCount() override;
  std::int64_t Purge(std::int64_t cutoff) override;
  std::optional<std::string> Problem(std::chrono::milliseconds wait) override;

 private:
  pqxx::connection& Connection();
  void Write(const Observation& observation);
  // Runs `work` in one transaction under the store's lock (RunLocked: with
  // the lock already held).
  template <typename Work>
  auto Run(Work work);
  template <typename Work>
  auto RunLocked(Work work);

  std::string url_;
  std::timed_mutex mutex_;
  WriteStatus writes_;
  std::unique_ptr<pqxx::connection> connection_;
};

}  // namespace zentrova::service
