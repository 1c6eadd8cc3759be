#pragma once
// Observations in PostgreSQL, shared by several service instances. Every
// statement is prepared and bound; no SQL is built from a value. Device
// texts are kept as bytea (they may be any bytes). A lost connection makes
// the calls throw StoreUnavailable until the database answers again; the
// store reconnects by itself on the next call.
//
// A small pool of connections serves the calls, each connection used by
// one call at a time. A call that finds no connection free within
// kAcquireWait throws StoreUnavailable (the service answers 503), so a
// database that stops answering holds at most kPoolSize calls, and the
// rest are told at once. Connections are made with a connect time-out and
// a statement time-out (unless the address sets its own).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <string>
#include <vector>

#include "service/observation_store.h"
#include "service/stores/write_status.h"

namespace zentrova::service {

class PostgresStore : public ObservationStore {
 public:
  static constexpr std::size_t kPoolSize = 4;
  static constexpr std::chrono::seconds kAcquireWait{2};

  // Connects and migrates; throws StoreUnavailable when the database
  // cannot be reached or migrated.
  explicit PostgresStore(std::string url);
  ~PostgresStore() override;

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
  class Lease;
  // A free connection slot within `wait`; nothing when every slot is busy.
  std::optional<std::size_t> Take(std::chrono::milliseconds wait);
  void Give(std::size_t slot);
  pqxx::connection& Connection(std::size_t slot);
  void Write(const Observation& observation);
  // Runs `work` in one transaction on a connection of the pool (RunOn: on
  // a slot already taken).
  template <typename Work>
  auto Run(Work work);
  template <typename Work>
  auto RunOn(std::size_t slot, Work work);

  std::string url_;  // with the time-outs added
  WriteStatus writes_;
  std::mutex poolMutex_;
  std::condition_variable freed_;
  std::vector<bool> busy_ = std::vector<bool>(kPoolSize, false);
  std::vector<std::unique_ptr<pqxx::connection>> connections_ =
      std::vector<std::unique_ptr<pqxx::connection>>(kPoolSize);
};

}  // namespace zentrova::service
