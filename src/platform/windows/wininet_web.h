#pragma once
// The web client of the Windows programs: one HTTP GET through WinINet,
// over the seam. The time-outs are set on the session and again on the
// request handle (WinINet does not bound a silent server with the
// session's alone); every read is bounded by the receive time-out and the
// whole request by a total limit; an answer larger than the answer limit
// is a failed request. Like the client of the other systems, it takes the
// answer whatever the HTTP status.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/windows/win32_api.h"

namespace zentrova::platform::windows {

struct WinInetLimits {
  std::size_t maxAnswerBytes = 4 * 1024 * 1024;
  std::chrono::milliseconds total{30000};
};

class WinInetWeb final : public Web {
 public:
  // `api` must outlive this.
  explicit WinInetWeb(Win32Api& api, WinInetLimits limits = {});
  // The client owning its seam.
  explicit WinInetWeb(std::unique_ptr<Win32Api> api, WinInetLimits limits = {});
  HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) override;

 private:
  void SetTimeouts(InternetHandle handle, const HttpTimeouts& timeouts);

  std::unique_ptr<Win32Api> owned_;
  Win32Api& api_;
  WinInetLimits limits_;
};

}  // namespace zentrova::platform::windows
