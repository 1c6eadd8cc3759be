#pragma once
// A real HTTP server on this machine's loopback for one test. Every GET,
// whatever its target, goes to the test's handler; the server records each
// request target as it arrived on the wire. Addresses under
// www.test.localhost reach it (libcurl resolves *.localhost to loopback).

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zentrova::testing {

class HttpTestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpTestServer(Handler handler);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  // "http://www.test.localhost:<port>", the origin of the site address.
  std::string Origin() const;
  // The raw request targets received so far, in order.
  std::vector<std::string> Targets() const;

  // For handlers that stall: returns once the server is shutting down.
  void WaitUntilStopping();
  bool Stopping() const;

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopRequested_ = false;
  std::vector<std::string> targets_;
};

// A loopback port on which nothing listens (connections are refused).
int UnusedLoopbackPort();

}  // namespace zentrova::testing
