/*
 * Performs an HTTP GET through WinINet. HttpGet encodes the address, and Split takes it apart into
 * host, port and object. It then opens the session, connection and request handles in that order,
 * setting the time-outs on each as it is made; HandleCloser closes them in reverse as they leave
 * scope. The body is read in chunks against the answer limit, and the total time limit is checked
 * between reads. Every failure returns a failed HttpResult, with its reason from LastError or a
 * fixed text.
 */
#include "platform/web/wininet_web.h"

#include <windows.h>
#include <wininet.h>

#include <array>
#include <chrono>
#include <memory>

#include "platform/web/request_line.h"

namespace zentrova::platform {

namespace {

constexpr const char* kUserAgent = "Zentrova";
constexpr DWORD kReadChunkBytes = 16 * 1024;
// Always fetches from the server, writes nothing to the cache, and neither follows redirects,
// sends cookies nor shows dialogs.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;

struct HandleCloser {
  // unique_ptr calls the deleter only for a non-null handle, so a failed open is never closed.
  void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, HandleCloser>;

HttpResult Failure(std::string error) { return {false, {}, std::move(error)}; }

// The reason of the last WinINet failure, in WinINet's own words when it
// has them.
std::string LastError(const std::string& what) {
  // Read before any other call can overwrite the thread's last error.
  const DWORD code = GetLastError();
  std::array<char, 512> text{};
  // The text comes from wininet.dll's message table, since its codes are not system messages;
  // language 0 lets the system choose. A lookup that finds nothing returns length 0, which leaves
  // the reason empty.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      GetModuleHandleA("wininet.dll"), code, 0, text.data(),
                                      static_cast<DWORD>(text.size()), nullptr);
  std::string reason(text.data(), length);
  // Strips the line ending and blanks that the message texts end with.
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  // A time-out gets this fixed text whatever the table says. Any code without text becomes
  // "WinINet error" followed by its number.
  if (code == ERROR_INTERNET_TIMEOUT) reason = "the operation timed out";
  if (reason.empty()) reason = "WinINet error " + std::to_string(code);
  return what + ": " + reason;
}

void SetTimeouts(HINTERNET handle, const HttpTimeouts& timeouts) {
  const auto set = [handle](DWORD option, int ms) {
    // A zero or negative time-out becomes 1 ms, so a bound is always set. The send value also
    // bounds data sends, and the receive value data receives.
    DWORD value = static_cast<DWORD>(ms > 0 ? ms : 1);
    InternetSetOptionA(handle, option, &value, sizeof value);
  };
  set(INTERNET_OPTION_CONNECT_TIMEOUT, timeouts.connectMs);
  set(INTERNET_OPTION_SEND_TIMEOUT, timeouts.sendMs);
  set(INTERNET_OPTION_RECEIVE_TIMEOUT, timeouts.receiveMs);
  set(INTERNET_OPTION_DATA_SEND_TIMEOUT, timeouts.sendMs);
  set(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, timeouts.receiveMs);
}

// The parts of an http address that WinINet takes apart.
struct Target {
  std::string host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
  std::string object;  // path and query
};

bool Split(const std::string& wireUrl, Target& target) {
  std::array<char, INTERNET_MAX_HOST_NAME_LENGTH> host{};
  // One byte more than the whole address, so any part of it fits with its terminator.
  std::string path(wireUrl.size() + 1, '\0');
  std::string extra(wireUrl.size() + 1, '\0');
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host.data();
  parts.dwHostNameLength = static_cast<DWORD>(host.size());
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = static_cast<DWORD>(path.size());
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  // Flags 0 leave escapes alone, so the already encoded address passes through unchanged. Given
  // buffers, the call copies each part and sets its length.
  if (!InternetCrackUrlA(wireUrl.c_str(), static_cast<DWORD>(wireUrl.size()), 0, &parts)) {
    return false;
  }
  // Refuses https, any other scheme, and an address without a host.
  if (parts.nScheme != INTERNET_SCHEME_HTTP || parts.dwHostNameLength == 0) return false;
  target.host.assign(host.data(), parts.dwHostNameLength);
  target.port = parts.nPort;
  target.object.assign(path.data(), parts.dwUrlPathLength);
  target.object.append(extra.data(), parts.dwExtraInfoLength);
  if (target.object.empty()) target.object = "/";
  return true;
}

}  // namespace

std::unique_ptr<Web> MakeHttpWeb(WebLimits limits) { return std::make_unique<WininetWeb>(limits); }

HttpResult WininetWeb::HttpGet(const std::string& url, const HttpTimeouts& timeouts) {
  const auto started = std::chrono::steady_clock::now();
  const std::string wireUrl = EncodeForRequestLine(url);
  Target target;
  // The reason quotes the address as the caller gave it, not the encoded form.
  if (!Split(wireUrl, target)) return Failure("not an http address: " + url);

  InternetHandle session(
      InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return Failure(LastError("cannot start WinINet"));
  SetTimeouts(session.get(), timeouts);
  InternetHandle connection(InternetConnectA(session.get(), target.host.c_str(), target.port,
                                             nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return Failure(LastError("cannot connect to " + target.host));
  SetTimeouts(connection.get(), timeouts);
  InternetHandle request(HttpOpenRequestA(connection.get(), "GET", target.object.c_str(), nullptr,
                                          nullptr, nullptr, kRequestFlags, 0));
  if (!request) return Failure(LastError("cannot open the request"));
  SetTimeouts(request.get(), timeouts);
  if (!HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) {
    return Failure(LastError("the request failed"));
  }

  std::string body;
  std::array<char, kReadChunkBytes> chunk{};
  for (;;) {
    DWORD got = 0;
    // Each read waits at most the receive time-out set on the request handle.
    if (!InternetReadFile(request.get(), chunk.data(), kReadChunkBytes, &got)) {
      return Failure(LastError("the answer broke off"));
    }
    // A successful read of 0 bytes marks the end of the answer.
    if (got == 0) break;
    // The body never exceeds the limit, so the subtraction cannot wrap; a chunk that fills it
    // exactly is accepted.
    if (got > limits_.maxAnswerBytes - body.size()) {
      return Failure("the answer is larger than " + std::to_string(limits_.maxAnswerBytes) +
                     " bytes");
    }
    body.append(chunk.data(), got);
    // WinINet has no limit on the whole request: the time is checked
    // between reads, each of which the receive time-out bounds.
    if (std::chrono::steady_clock::now() - started > limits_.total) {
      return Failure("the request took longer than " + std::to_string(limits_.total.count()) +
                     " ms");
    }
  }
  // No HTTP status check: any answer read to its end succeeds.
  return {true, std::move(body), {}};
}

}  // namespace zentrova::platform
