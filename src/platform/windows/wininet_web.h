#pragma once
// The web client of the Windows programs: one HTTP GET through WinINet,
// over the seam, so that the same code makes the real calls on Windows
// and runs over the emulated Windows anywhere. It is bounded and answers
// as the Linux client is and does (platform/web/http_web.h): the address
// goes out in its request-line form, only http is spoken, redirects are
// not followed, any HTTP status is an answer, an answer larger than the
// limit is a failed request, and the whole request has a time limit,
// checked between reads. The connect, send and receive time-outs are set
// on the session, the connection and the request handle, before the
// request is sent: on the session alone they do not bound a server that
// takes the connection and then says nothing. The system's proxy
// settings apply.

#include <chrono>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/web/http_web.h"
#include "platform/windows/win32_api.h"

namespace zentrova::platform::windows {

class WinInetWeb final : public Web {
 public:
  // `api` must outlive this.
  explicit WinInetWeb(Win32Api& api, WebLimits limits = {});
  // The client owning its seam.
  explicit WinInetWeb(std::unique_ptr<Win32Api> api, WebLimits limits = {});

  HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) override;

 private:
  void SetTimeouts(InternetHandle handle, const HttpTimeouts& timeouts);
  HttpResult ReadAnswer(InternetHandle request, std::chrono::steady_clock::time_point started);
  HttpResult Failure(const std::string& what);

  std::unique_ptr<Win32Api> owned_;
  Win32Api& api_;
  WebLimits limits_;
};

}  // namespace zentrova::platform::windows
