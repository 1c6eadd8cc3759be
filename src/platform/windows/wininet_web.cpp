/*
 * Fetches an http address with a GET request through WinINet, by way of the Win32Api seam. The
 * address is first encoded into its request-line form, then split into host, port and object. A
 * session, a connection and a request are opened in that order, each given the same time-outs and
 * each closed by an InternetCloser on every return path. The answer is read in chunks, and the
 * read stops when the total size or the total time goes over the WebLimits given at construction.
 * Every failure carries a text, with the WinINet error reason where there is one.
 */
#include "platform/windows/wininet_web.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "platform/ascii_case.h"
#include "platform/web/request_line.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

constexpr const char* kAgent = "Zentrova";
constexpr std::string_view kHttpScheme = "http://";
constexpr std::size_t kReadChunk = 16 * 1024;
// Each request bypasses the cache, sends and stores no cookies, shows no UI, and is not redirected
// automatically.
constexpr std::uint32_t kRequestFlags = kInternetFlagReload | kInternetFlagNoCacheWrite |
                                        kInternetFlagPragmaNoCache | kInternetFlagNoAutoRedirect |
                                        kInternetFlagNoCookies | kInternetFlagNoUi;

// The parts of an http address that the connection and the request take.
struct Target {
  std::string host;
  std::uint16_t port = kInternetDefaultHttpPort;
  std::string object;  // path and query
};

bool StartsWithHttp(const std::string& url) {
  return StartsWithIgnoringAsciiCase(url, kHttpScheme);
}

// For example, "8080" gives 8080. "0", "65536", "80a" and "" are all refused.
std::optional<std::uint16_t> PortOf(std::string_view text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(port);
}

// http://HOST[:PORT][/PATH][?QUERY] of an address in its request-line
// form; a user name, an empty host or a bad port is not an address.
std::optional<Target> Split(const std::string& wireUrl) {
  if (!StartsWithHttp(wireUrl)) return std::nullopt;
  const std::string_view rest = std::string_view(wireUrl).substr(kHttpScheme.size());
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  Target target;
  const std::size_t colon = authority.rfind(':');
  // With no colon, substr(0, npos) takes the whole authority as the host.
  target.host = std::string(authority.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::optional<std::uint16_t> port = PortOf(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    target.port = *port;
  }
  if (target.host.empty()) return std::nullopt;
  target.object = std::string(rest.substr(authorityEnd));
  if (target.object.empty() || target.object.front() == '?') target.object.insert(0, "/");
  return target;
}

std::string Reason(std::uint32_t code) {
  switch (code) {
    case error::kInternetTimeout:
      return "the operation timed out";
    case error::kInternetNameNotResolved:
      return "the server name was not resolved";
    case error::kInternetCannotConnect:
      return "the server refused the connection";
    case error::kInternetConnectionReset:
      return "the server reset the connection";
    default:
      return "WinINet error " + std::to_string(code);
  }
}

// Closes a WinINet handle when the request ends, however it ends.
class InternetCloser {
 public:
  InternetCloser(Win32Api& api, InternetHandle handle) : api_(api), handle_(handle) {}
  ~InternetCloser() {
    if (handle_) api_.InternetCloseHandle(handle_);
  }
  InternetCloser(const InternetCloser&) = delete;
  InternetCloser& operator=(const InternetCloser&) = delete;

 private:
  Win32Api& api_;
  InternetHandle handle_;
};

}  // namespace

WinInetWeb::WinInetWeb(Win32Api& api, WebLimits limits) : api_(api), limits_(limits) {}

WinInetWeb::WinInetWeb(std::unique_ptr<Win32Api> api, WebLimits limits)
    : owned_(std::move(api)), api_(*owned_), limits_(limits) {}

HttpResult WinInetWeb::Failure(const std::string& what) {
  // The last error is read while the return value is built, which happens before the closers of
  // the caller run their InternetCloseHandle calls.
  return {false, {}, what + ": " + Reason(api_.GetLastError())};
}

void WinInetWeb::SetTimeouts(InternetHandle handle, const HttpTimeouts& timeouts) {
  const auto set = [&](std::uint32_t option, int ms) {
    // A zero or negative time-out becomes 1 ms. The send and data-send options share sendMs, and
    // the two receive options share receiveMs. The result of each option call is not checked.
    api_.InternetSetOptionA(handle, option, static_cast<std::uint32_t>(ms > 0 ? ms : 1));
  };
  set(kInternetOptionConnectTimeout, timeouts.connectMs);
  set(kInternetOptionSendTimeout, timeouts.sendMs);
  set(kInternetOptionReceiveTimeout, timeouts.receiveMs);
  set(kInternetOptionDataSendTimeout, timeouts.sendMs);
  set(kInternetOptionDataReceiveTimeout, timeouts.receiveMs);
}

HttpResult WinInetWeb::HttpGet(const std::string& url, const HttpTimeouts& timeouts) {
  // The clock starts before anything is opened, so the total limit covers connecting as well as
  // reading.
  const auto started = std::chrono::steady_clock::now();
  const std::optional<Target> target = Split(EncodeForRequestLine(url));
  if (!target) return {false, {}, "not an http address: " + url};

  const InternetHandle session = api_.InternetOpenA(kAgent, kInternetOpenTypePreconfig, 0);
  if (!session) return Failure("cannot start WinINet");
  // The closers are declared in opening order, so they close in reverse: request, connection,
  // session.
  const InternetCloser closeSession(api_, session);
  SetTimeouts(session, timeouts);
  const InternetHandle connection = api_.InternetConnectA(session, target->host, target->port);
  if (!connection) return Failure("cannot connect to " + target->host);
  const InternetCloser closeConnection(api_, connection);
  SetTimeouts(connection, timeouts);
  const InternetHandle request =
      api_.HttpOpenRequestA(connection, "GET", target->object, kRequestFlags);
  if (!request) return Failure("cannot open the request");
  const InternetCloser closeRequest(api_, request);
  SetTimeouts(request, timeouts);
  if (!api_.HttpSendRequestA(request)) return Failure("the request failed");
  return ReadAnswer(request, started);
}

HttpResult WinInetWeb::ReadAnswer(InternetHandle request,
                                  std::chrono::steady_clock::time_point started) {
  std::string body;
  std::array<std::uint8_t, kReadChunk> chunk{};
  for (;;) {
    std::uint32_t got = 0;
    if (!api_.InternetReadFile(request, chunk, &got)) return Failure("the answer broke off");
    // A successful read of zero bytes is the end of the answer.
    if (got == 0) return {true, std::move(body), {}};
    got = std::min<std::uint32_t>(got, chunk.size());
    // The chunk is compared with the room left rather than added to the size first. For example,
    // with a 100-byte limit and 90 bytes held, a 20-byte chunk is refused. The whole body is then
    // dropped.
    if (got > limits_.maxAnswerBytes - body.size()) {
      return {false,
              {},
              "the answer is larger than " + std::to_string(limits_.maxAnswerBytes) + " bytes"};
    }
    body.append(reinterpret_cast<const char*>(chunk.data()), got);
    // WinINet has no limit on the whole request: the time is checked
    // between reads, each of which the receive time-out bounds.
    if (std::chrono::steady_clock::now() - started > limits_.total) {
      return {false,
              {},
              "the request took longer than " + std::to_string(limits_.total.count()) + " ms"};
    }
  }
}

}  // namespace zentrova::platform::windows
