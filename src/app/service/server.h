#pragma once
// zentrova-service: the service library behind an HTTP server
// (cpp-httplib), with the store, the serial-hash secret, the rate limit,
// metrics, the access log and a graceful stop.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/service/metrics.h"
#include "app/service/rate_limiter.h"
#include "service/knowledge.h"
#include "service/observation_store.h"
#include "service/serial_hash.h"
#include "service/service.h"

namespace zentrova::service_server {

// No request the program makes comes near this; longer targets get 414.
inline constexpr std::size_t kMaxTargetLength = 2048;
inline constexpr std::size_t kMaxBodyLength = 1024;

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::filesystem::path dataDir;
  std::string database;  // empty: SQLite in the data directory
  int retentionDays = 365;
  double ratePerSecond = 20;  // per client; 0: no limit
  double rateBurst = 40;
  int threads = 8;
  // The address the pages link to ("https://zentrova.example.org"); empty:
  // the Host of a request when it is one of the service's own names.
  std::string publicAddress;
  // Proxies whose X-Forwarded-For names the client (for the rate limit).
  std::vector<std::string> trustedProxies;
};

// The store a database setting names: "postgresql://..." or "postgres://..."
// for PostgreSQL, "sqlite:PATH" or empty for SQLite (observations.db in the
// data directory). Throws service::StoreUnavailable or std::runtime_error
// with a message for the user.
std::unique_ptr<service::ObservationStore> OpenStore(const ServerOptions& options);

// The SQLite file a database setting names; nothing for PostgreSQL. Throws
// std::runtime_error for a setting that names neither.
std::optional<std::string> SqlitePath(const ServerOptions& options);

class Server {
 public:
  // Opens the data directory (created if needed, mode 0700), its secret and
  // the store; throws std::runtime_error with a message for the user, also
  // when the SQLite file is empty in a data directory this start did not
  // create (its observations were lost; a new database would hide that).
  Server(const ServerOptions& options, std::ostream& accessLog);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket; false (with the reason) when it cannot.
  bool Bind(std::string& error);
  int port() const { return port_; }
  // Serves until Stop(); the answers in progress are finished first.
  void Run();
  void Stop();

  const Metrics& metrics() const { return metrics_; }
  service::ObservationStore& store() { return *store_; }

 private:
  void Handle(const httplib::Request& request, httplib::Response& response);
  std::string Health(httplib::Response& response);
  void Log(const httplib::Request& request, int status, std::size_t bytes, double seconds,
           const std::string& failure);
  void WriteLog(const std::string& line);
  void PurgeLoop();

  ServerOptions options_;
  std::ostream& accessLog_;
  std::mutex logMutex_;
  service::Knowledge knowledge_;
  std::unique_ptr<service::ObservationStore> store_;
  std::optional<service::SerialHasher> hasher_;
  std::unique_ptr<service::Service> service_;
  Metrics metrics_;
  RateLimiter limiter_;
  httplib::Server http_;
  int port_ = -1;
  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread purger_;
};

}  // namespace zentrova::service_server
