#include "app/service/server.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "service/stores/postgres_store.h"
#include "service/stores/sqlite_store.h"
#include "service/stores/without_password.h"

namespace zentrova::service_server {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr auto kPurgeInterval = std::chrono::hours(1);
// How long /healthz waits for a store that is busy before it calls it frozen.
constexpr auto kHealthWait = std::chrono::seconds(1);
// At most this much of a store's reason goes into the answer of /healthz.
constexpr std::size_t kHealthReasonLength = 200;
constexpr std::string_view kSqlitePrefix = "sqlite:";

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsHostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
         c == '[' || c == ']';
}

bool IsLoopbackName(std::string_view name) {
  return name == "localhost" || name.ends_with(".localhost") || name == "[::1]" ||
         name.starts_with("127.");
}

bool ListensOnAll(const std::string& host) {
  return host == "0.0.0.0" || host == "::" || host.empty();
}

// The address the pages link to: the configured public address; else the
// Host of the request when it names this service (its listening address,
// or a loopback name with its port; any plain host name when it listens on
// every address and was given no public address); else its listening
// address. A Host that names another site never reaches a page.
std::string Origin(const httplib::Request& request, const ServerOptions& options, int port) {
  if (!options.publicAddress.empty()) {
    std::string address = options.publicAddress;
    while (address.ends_with('/')) address.pop_back();
    return address;
  }
  const std::string own = options.host + ":" + std::to_string(port);
  const std::string host = request.get_header_value("Host");
  const bool plain =
      !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), IsHostCharacter);
  const std::string suffix = ":" + std::to_string(port);
  const bool ours = host == own ||
                    (host.ends_with(suffix) &&
                     IsLoopbackName(std::string_view(host).substr(0, host.size() - suffix.size())));
  if (plain && (ours || ListensOnAll(options.host))) return "http://" + host;
  return "http://" + own;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The client a request comes from: the peer, or, when the peer is a
// trusted proxy, the last address of X-Forwarded-For that is not one.
std::string ClientAddress(const httplib::Request& request, const ServerOptions& options) {
  const auto trusted = [&](const std::string& address) {
    return std::find(options.trustedProxies.begin(), options.trustedProxies.end(), address) !=
           options.trustedProxies.end();
  };
  std::string client = request.remote_addr;
  if (!trusted(client)) return client;
  const std::string header = request.get_header_value("X-Forwarded-For");
  std::string_view forwarded = header;
  while (!forwarded.empty()) {
    const std::size_t comma = forwarded.rfind(',');
    const std::string hop =
        Trimmed(comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1));
    forwarded = comma == std::string_view::npos ? std::string_view() : forwarded.substr(0, comma);
    if (hop.empty()) continue;
    client = hop;
    if (!trusted(hop)) break;
  }
  return client;
}

std::string TimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

bool IsPostgres(const std::string& url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

// Creates the data directory, readable by the service's user only; true
// when this call made it, false when it was there. It is empty until its
// mode is set.
bool MakeDataDirectory(const std::filesystem::path& given) {
  // "DIR/" names DIR.
  const std::filesystem::path dir = given.has_filename() ? given : given.parent_path();
  std::error_code error;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), error);
  const bool made = !error && std::filesystem::create_directory(dir, error);
  if (made) std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
  if (error) {
    throw std::runtime_error("cannot create the data directory " + dir.string() + ": " +
                             error.message());
  }
  return made;
}

// An empty database file is what a lost or cut-short file looks like;
// SQLite would take it for a new database and start from nothing.
void RefuseEmptyDatabase(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error) &&
      std::filesystem::file_size(path, error) == 0 && !error) {
    throw std::runtime_error("the observation database " + path +
                             " is an empty file, so its observations may have been lost; move "
                             "it away (or remove it) to start with a new database");
  }
}

// The first line of a store's reason, cut to a length an answer can carry.
std::string ShortReason(const std::string& why) {
  return why.substr(0, std::min(why.find('\n'), kHealthReasonLength));
}

}  // namespace

std::optional<std::string> SqlitePath(const ServerOptions& options) {
  const std::string& url = options.database;
  if (IsPostgres(url)) return std::nullopt;
  if (url.starts_with(kSqlitePrefix)) return url.substr(kSqlitePrefix.size());
  if (!url.empty()) {
    throw std::runtime_error("--database takes postgresql://... or sqlite:PATH (got " +
                             service::WithoutPassword(url) + ")");
  }
  return (options.dataDir / "observations.db").string();
}

std::unique_ptr<service::ObservationStore> OpenStore(const ServerOptions& options) {
  if (const std::optional<std::string> path = SqlitePath(options)) {
    return std::make_unique<service::SqliteStore>(*path);
  }
  return std::make_unique<service::PostgresStore>(options.database);
}

Server::Server(const ServerOptions& options, std::ostream& accessLog)
    : options_(options),
      accessLog_(accessLog),
      knowledge_(service::LoadKnowledge(service::ShippedKnowledgeTexts())),
      limiter_(options.ratePerSecond, options.rateBurst) {
  const bool newDataDir = MakeDataDirectory(options_.dataDir);
  if (const std::optional<std::string> path = SqlitePath(options_); path && !newDataDir) {
    RefuseEmptyDatabase(*path);
  }
  hasher_.emplace(service::SerialHasher::FromDataDirectory(options_.dataDir));
  store_ = OpenStore(options_);
  service_ = std::make_unique<service::Service>(knowledge_, store_.get(), &*hasher_, Now);

  http_.new_task_queue = [threads = options_.threads] {
    return new httplib::ThreadPool(static_cast<std::size_t>(threads));
  };
  // SO_REUSEADDR only: with SO_REUSEPORT (the library's default) a second
  // instance would share a port that is taken instead of refusing to start.
  http_.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Answers are small: without TCP_NODELAY each one waits for the peer's
  // delayed acknowledgement (tens of milliseconds).
  http_.set_tcp_nodelay(true);
  http_.set_payload_max_length(kMaxBodyLength);
  http_.set_keep_alive_max_count(1000);
  http_.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
      });
}

Server::~Server() {
  Stop();
  if (purger_.joinable()) purger_.join();
}

bool Server::Bind(std::string& error) {
  if (options_.port == 0) {
    port_ = http_.bind_to_any_port(options_.host);
  } else if (http_.bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) +
            " (address in use, not an address of this machine, or not allowed)";
    return false;
  }
  return true;
}

void Server::Run() {
  purger_ = std::thread([this] { PurgeLoop(); });
  http_.listen_after_bind();
}

void Server::Stop() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  http_.stop();
}

void Server::PurgeLoop() {
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    lock.unlock();
    try {
      store_->Purge(Now() - static_cast<std::int64_t>(options_.retentionDays) * kSecondsPerDay);
    } catch (const service::StoreUnavailable& e) {
      // Tried again at the next round.
      WriteLog(TimeText() + " retention purge failed: store: " + service::LogText(e.what()) + "\n");
    }
    lock.lock();
    stopped_.wait_for(lock, kPurgeInterval, [this] { return stopping_; });
  }
}

void Server::Handle(const httplib::Request& request, httplib::Response& response) {
  const auto start = SteadyClock::now();
  auto seconds = [&start] {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  };
  const std::string& target = request.target;
  std::string failure;  // the store's reason when it failed
  // Every answer is whole: the library would cut the body to a Range and
  // still say 200. Ignoring a Range is what a server may always do.
  const_cast<httplib::Request&>(request).ranges.clear();
  if (request.method != "GET" && request.method != "HEAD") {
    response.status = 405;
    response.set_content("Method not allowed\n", "text/plain");
    metrics_.CountOther(seconds());
  } else if (target.size() > kMaxTargetLength) {
    response.status = 414;
    response.set_content("Request target too long\n", "text/plain");
    metrics_.CountOther(seconds());
  } else if (!limiter_.Allow(ClientAddress(request, options_))) {
    response.status = 429;
    response.set_header("Retry-After", "1");
    response.set_content("Too many requests\n", "text/plain");
    metrics_.CountRateLimited();
    metrics_.CountOther(seconds());
  } else if (target == "/healthz") {
    failure = Health(response);
    metrics_.CountOther(seconds());
  } else if (target == "/metrics") {
    response.status = 200;
    response.set_content(metrics_.Text(), "text/plain; version=0.0.4");
    metrics_.CountOther(seconds());
  } else {
    service::Response answer = service_->Handle(target, Origin(request, options_, port_));
    response.status = answer.status;
    response.set_content(std::move(answer.body), answer.contentType.c_str());
    failure = std::move(answer.failure);
    metrics_.Count(answer.kind, seconds(), answer.stored && answer.status == 200,
                   answer.kind == service::RequestKind::kUnavailable);
  }
  Log(request, response.status, response.body.size(), seconds(), failure);
}

// 200 "ok" when the store can take observations, 503 with the reason when
// it cannot; returns the reason for the log.
std::string Server::Health(httplib::Response& response) {
  const std::optional<std::string> problem = store_->Problem(kHealthWait);
  if (!problem) {
    response.status = 200;
    response.set_content("ok\n", "text/plain");
    return {};
  }
  response.status = 503;
  response.set_content("unhealthy: " + ShortReason(*problem) + "\n", "text/plain");
  return *problem;
}

void Server::Log(const httplib::Request& request, int status, std::size_t bytes, double seconds,
                 const std::string& failure) {
  std::string line = TimeText() + " " + request.method + " " +
                     service_->LoggedTarget(request.target) + " " + std::to_string(status) + " " +
                     std::to_string(bytes) + " " +
                     std::to_string(static_cast<long long>(seconds * 1e6)) + "us";
  if (!failure.empty()) line += " store: " + service::LogText(failure);
  WriteLog(line + "\n");
}

void Server::WriteLog(const std::string& line) {
  std::lock_guard lock(logMutex_);
  accessLog_ << line << std::flush;
}

}  // namespace zentrova::service_server
