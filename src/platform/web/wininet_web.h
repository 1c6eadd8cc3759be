#pragma once
// The web client of the Windows programs: one HTTP GET over WinINet,
// bounded as the Linux client is (http_web.h). The connect, send and
// receive time-outs are set on the connection and request handles
// themselves: on the session handle alone they did not bound a server
// that accepts the connection and then says nothing. The system's proxy
// settings apply.

#include <string>

#include "platform/platform.h"
#include "platform/web/http_web.h"

namespace zentrova::platform {

class WininetWeb final : public Web {
 public:
  explicit WininetWeb(WebLimits limits = {}) : limits_(limits) {}

  HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) override;

 private:
  WebLimits limits_;
};

}  // namespace zentrova::platform
