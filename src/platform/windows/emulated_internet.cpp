// WinINet in the emulated Windows: a session, a connection to a server
// and a request on it, each a handle of its own whose time-outs are set
// per handle (a new handle starts with those of its parent, as WinINet's
// do). A request sent is answered by the web behind the emulation, asked
// with the request handle's time-outs; without one, or when it fails,
// the request fails as a server that cannot be reached does.

#include <algorithm>

#include "platform/windows/emulated_windows.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

bool IsInternet(EmulatedWindows::Object::Kind kind) {
  using Kind = EmulatedWindows::Object::Kind;
  return kind == Kind::kInternet || kind == Kind::kInternetConnection ||
         kind == Kind::kInternetRequest;
}

// The address a server is asked for: its host, and its port unless it is
// http's own, as the Host header names them.
std::string Origin(const std::string& host, std::uint16_t port) {
  std::string origin = "http://" + host;
  if (port != kInternetDefaultHttpPort) origin += ":" + std::to_string(port);
  return origin;
}

}  // namespace

InternetHandle EmulatedWindows::InternetOpenA(const std::string& agent, std::uint32_t accessType,
                                              std::uint32_t flags) {
  (void)agent, (void)accessType, (void)flags;
  Object session;
  session.kind = Object::Kind::kInternet;
  return Add(std::move(session));
}

InternetHandle EmulatedWindows::InternetConnectA(InternetHandle session, const std::string& host,
                                                 std::uint16_t port) {
  const std::optional<Object> parent = Find(session, Object::Kind::kInternet);
  if (!parent) {
    Fail(error::kInvalidHandle);
    return 0;
  }
  if (host.empty()) {
    Fail(error::kInvalidParameter);
    return 0;
  }
  Object connection;
  connection.kind = Object::Kind::kInternetConnection;
  connection.timeouts = parent->timeouts;
  connection.path = Origin(host, port);
  return Add(std::move(connection));
}

InternetHandle EmulatedWindows::HttpOpenRequestA(InternetHandle connection, const std::string& verb,
                                                 const std::string& object, std::uint32_t flags) {
  (void)flags;
  const std::optional<Object> parent = Find(connection, Object::Kind::kInternetConnection);
  if (!parent) {
    Fail(error::kInvalidHandle);
    return 0;
  }
  if (verb != "GET" || !object.starts_with('/')) {
    Fail(error::kInvalidParameter);
    return 0;
  }
  Object request;
  request.kind = Object::Kind::kInternetRequest;
  request.timeouts = parent->timeouts;
  request.path = parent->path + object;
  const InternetHandle h = Add(std::move(request));
  std::lock_guard lock(mutex_);
  lastRequest_ = h;
  lastRequestTimeouts_.reset();
  return h;
}

bool EmulatedWindows::HttpSendRequestA(InternetHandle request) {
  const std::optional<Object> sent = Find(request, Object::Kind::kInternetRequest);
  if (!sent) return Fail(error::kInvalidHandle);
  if (!web_) return Fail(error::kInternetCannotConnect);
  // The web is asked without the lock: a real server may take its time.
  HttpResult answer = web_->HttpGet(sent->path, sent->timeouts);
  if (!answer.ok) return Fail(error::kInternetCannotConnect);
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(request);
  if (it == objects_.end()) {
    lastError_[std::this_thread::get_id()] = error::kInvalidHandle;
    return false;
  }
  it->second->body = std::move(answer.body);
  it->second->sent = true;
  return true;
}

bool EmulatedWindows::InternetSetOptionA(InternetHandle handle, std::uint32_t option,
                                         std::uint32_t value) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(handle);
  if (it == objects_.end() || !IsInternet(it->second->kind)) {
    lastError_[std::this_thread::get_id()] = error::kInvalidHandle;
    return false;
  }
  HttpTimeouts& t = it->second->timeouts;
  const int ms = static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
  if (option == kInternetOptionConnectTimeout) t.connectMs = ms;
  if (option == kInternetOptionReceiveTimeout) t.receiveMs = ms;
  if (option == kInternetOptionSendTimeout) t.sendMs = ms;
  if (lastRequest_ == handle) lastRequestTimeouts_ = t;
  return true;
}

std::optional<HttpTimeouts> EmulatedWindows::LastRequestTimeouts() const {
  std::lock_guard lock(mutex_);
  return lastRequestTimeouts_;
}

bool EmulatedWindows::InternetReadFile(InternetHandle request, std::span<std::uint8_t> buffer,
                                       std::uint32_t* bytesRead) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(request);
  if (it == objects_.end() || it->second->kind != Object::Kind::kInternetRequest) {
    lastError_[std::this_thread::get_id()] = error::kInvalidHandle;
    return false;
  }
  Object& r = *it->second;
  if (!r.sent) {
    lastError_[std::this_thread::get_id()] = error::kInternetIncorrectHandleState;
    return false;
  }
  const std::size_t n = std::min(buffer.size(), r.body.size() - r.bodyRead);
  std::copy_n(r.body.begin() + static_cast<std::ptrdiff_t>(r.bodyRead), n, buffer.begin());
  r.bodyRead += n;
  if (bytesRead) *bytesRead = static_cast<std::uint32_t>(n);
  return true;
}

bool EmulatedWindows::InternetCloseHandle(InternetHandle handle) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(handle);
  if (it == objects_.end() || !IsInternet(it->second->kind)) return false;
  objects_.erase(it);
  return true;
}

}  // namespace zentrova::platform::windows
