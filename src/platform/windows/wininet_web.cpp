#include "platform/windows/wininet_web.h"

#include <algorithm>
#include <array>

#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

constexpr const char* kAgent = "Zentrova";
constexpr std::size_t kReadChunk = 8192;

HttpResult Failure(std::string error) { return {false, {}, std::move(error)}; }

std::string ErrorText(const char* what, std::uint32_t code) {
  return std::string(what) + " failed (Windows error " + std::to_string(code) + ")";
}

std::uint32_t Milliseconds(int ms) { return ms > 0 ? static_cast<std::uint32_t>(ms) : 0; }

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

WinInetWeb::WinInetWeb(Win32Api& api, WinInetLimits limits) : api_(api), limits_(limits) {}

WinInetWeb::WinInetWeb(std::unique_ptr<Win32Api> api, WinInetLimits limits)
    : owned_(std::move(api)), api_(*owned_), limits_(limits) {}

void WinInetWeb::SetTimeouts(InternetHandle handle, const HttpTimeouts& timeouts) {
  api_.InternetSetOptionA(handle, kInternetOptionConnectTimeout, Milliseconds(timeouts.connectMs));
  api_.InternetSetOptionA(handle, kInternetOptionReceiveTimeout, Milliseconds(timeouts.receiveMs));
  api_.InternetSetOptionA(handle, kInternetOptionSendTimeout, Milliseconds(timeouts.sendMs));
}

HttpResult WinInetWeb::HttpGet(const std::string& url, const HttpTimeouts& timeouts) {
  const auto deadline = std::chrono::steady_clock::now() + limits_.total;
  const InternetHandle session = api_.InternetOpenA(kAgent, kInternetOpenTypePreconfig, 0);
  if (!session) return Failure(ErrorText("InternetOpen", api_.GetLastError()));
  const InternetCloser closeSession(api_, session);
  SetTimeouts(session, timeouts);

  const InternetHandle request =
      api_.InternetOpenUrlA(session, url, kInternetFlagReload | kInternetFlagNoCacheWrite);
  if (!request) return Failure(ErrorText("InternetOpenUrl", api_.GetLastError()));
  const InternetCloser closeRequest(api_, request);
  SetTimeouts(request, timeouts);

  std::string body;
  std::array<std::uint8_t, kReadChunk> chunk{};
  for (;;) {
    std::uint32_t read = 0;
    if (!api_.InternetReadFile(request, chunk, &read)) {
      return Failure(ErrorText("InternetReadFile", api_.GetLastError()));
    }
    if (read == 0) break;
    body.append(reinterpret_cast<const char*>(chunk.data()),
                std::min<std::size_t>(read, chunk.size()));
    if (body.size() > limits_.maxAnswerBytes) {
      return Failure("the answer is larger than " + std::to_string(limits_.maxAnswerBytes) +
                     " bytes");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return Failure("the answer took longer than " + std::to_string(limits_.total.count()) +
                     " ms");
    }
  }
  return {true, std::move(body), {}};
}

}  // namespace zentrova::platform::windows
