// zentrova-service [--listen HOST:PORT] [--data DIR] [--database URL]
// Prints "listening on HOST:PORT" once it serves; SIGTERM or SIGINT stops it
// after the answers in progress.

#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/service/server.h"

namespace {

using zentrova::service_server::Server;
using zentrova::service_server::ServerOptions;

// Returned when the server cannot be built or bound; an unusable --listen returns 2, and
// CLI11_PARSE returns its own code for other bad options.
constexpr int kStartFailed = 1;

// An environment variable that is set but empty counts as unset; with neither set, the directory
// is relative to the working directory.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "zentrova-service";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local/share/zentrova-service";
  }
  return "zentrova-service-data";
}

// "HOST:PORT" (HOST may be empty for 127.0.0.1; PORT 0 picks a free port).
bool ReadListen(const std::string& text, ServerOptions& options) {
  // The last colon splits host from port, so "[::1]:8080" keeps the host "[::1]" whole.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string port = text.substr(colon + 1);
  // At most five digits keeps std::stoi within int range; "99999" passes here and is refused by
  // the check below.
  if (port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int value = std::stoi(port);
  if (value > 65535) return false;
  // ":9000" leaves the host at its default of 127.0.0.1.
  if (colon > 0) options.host = text.substr(0, colon);
  options.port = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  options.dataDir = DefaultDataDir();
  std::string listen = "127.0.0.1:8080";
  std::string dataDir;
  CLI::App cli("zentrova-service: the web service that answers Zentrova's requests");
  cli.add_option("--listen", listen, "HOST:PORT to listen on (default 127.0.0.1:8080)");
  cli.add_option("--data", dataDir, "Data directory (default " + options.dataDir.string() + ")");
  cli.add_option("--database", options.database,
                 "postgresql://... or sqlite:PATH (default: SQLite in the data directory)");
  cli.add_option("--retention-days", options.retentionDays, "Days an observation is kept (365)")
      ->check(CLI::Range(1, 36500));
  cli.add_option("--rate-limit", options.ratePerSecond,
                 "Requests a second per client, 0 for none (20)")
      ->check(CLI::Range(0.0, 1e9));
  cli.add_option("--threads", options.threads, "Worker threads (8)")->check(CLI::Range(1, 256));
  cli.add_option("--public-address", options.publicAddress,
                 "The address the pages link to, as clients reach the service "
                 "(https://zentrova.example.org); default: the request's Host when it names "
                 "this service, else the --listen address");
  cli.add_option("--trusted-proxy", options.trustedProxies,
                 "A proxy in front of the service (its address, as the service sees it): its "
                 "X-Forwarded-For names the client for the rate limit. Repeat for more");
  CLI11_PARSE(cli, argc, argv);
  if (!ReadListen(listen, options)) {
    std::cerr << "zentrova-service: --listen takes HOST:PORT (got " << listen << ")\n";
    return 2;
  }
  if (!dataDir.empty()) options.dataDir = dataDir;
  // The burst is twice the rate but never below 1: a rate of 0.2 gets a burst of 1. At a rate of 0
  // the limiter allows everything anyway.
  options.rateBurst = std::max(1.0, options.ratePerSecond * 2);

  // Every thread started from here on leaves SIGTERM and SIGINT to sigwait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Blocked before the Server starts any thread, so the HTTP workers and the purge thread inherit
  // the mask. A thread that left these signals unblocked could receive one and end the process by
  // the default action, skipping the graceful Stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::unique_ptr<Server> server;
  try {
    server = std::make_unique<Server>(options, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "zentrova-service: cannot start: " << e.what() << '\n';
    return kStartFailed;
  }
  std::string error;
  if (!server->Bind(error)) {
    std::cerr << "zentrova-service: cannot start: " << error << '\n';
    return kStartFailed;
  }
  // Takes the first SIGTERM or SIGINT and calls Stop, which makes Run return on the main thread.
  std::thread waiter([&server, &stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server->Stop();
  });
  // Printed after Bind, so the port shown is the one chosen when port 0 was asked for.
  std::cout << "listening on " << options.host << ":" << server->port() << std::endl;
  server->Run();
  ::kill(::getpid(), SIGTERM);  // ends the waiter if Run ended on its own
  waiter.join();
  // Destroying the server before the final message also joins its purge thread.
  server.reset();  // the store is closed once every answer is out
  std::cerr << "zentrova-service: stopped\n";
  return 0;
}
