/*
 * Runs a cpp-httplib server on a background thread, bound to a free loopback port. Every request
 * goes through a pre-routing hook, which logs the request target and then hands the request to the
 * test's handler. Construction blocks until the server is accepting. Destruction first wakes
 * handlers stalled in WaitUntilStopping, then stops the server and joins the thread. One mutex
 * guards the recorded targets and the stop flag, which the server thread and the test thread
 * share.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace zentrova::testing {

HttpTestServer::HttpTestServer(Handler handler) {
  // The target is appended under the lock before the handler runs, so Targets holds a request even
  // while its handler stalls. Returning Handled means no routes are needed for any path.
  server_.set_pre_routing_handler(
      [this, handler = std::move(handler)](const httplib::Request& request,
                                           httplib::Response& response) {
        {
          std::lock_guard lock(mutex_);
          targets_.push_back(request.target);
        }
        handler(request, response);
        return httplib::Server::HandlerResponse::Handled;
      });
  // The library picks a free port itself and returns it, or a non-positive value when binding
  // fails.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback test server");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only reaches a server that is already accepting.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  // The wake-up comes before stop(), so a handler blocked in WaitUntilStopping returns and its
  // request can finish before join waits on the server thread.
  stopping_.notify_all();
  server_.stop();
  thread_.join();
}

std::string HttpTestServer::Origin() const {
  return "http://www.test.localhost:" + std::to_string(port_);
}

std::vector<std::string> HttpTestServer::Targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void HttpTestServer::WaitUntilStopping() {
  std::unique_lock lock(mutex_);
  stopping_.wait(lock, [this] { return stopRequested_; });
}

bool HttpTestServer::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopRequested_;
}

// Binding to port zero lets the kernel choose a port, and getsockname reads it back. The socket is
// closed before returning, so the port is free but not reserved.
int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("cannot create a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);  // bound but never listening: nothing accepts on the port
  if (port <= 0) throw std::runtime_error("cannot find a free loopback port");
  return port;
}

}  // namespace zentrova::testing
