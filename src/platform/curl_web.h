#pragma once
// The web client of every backend: one HTTP GET on libcurl.
//
// What a request may cost is bounded: connecting (name resolution
// included) ends after the connect time-out; once connected, a request
// that moves no byte for the receive (or send) time-out ends; the whole
// request ends after the total limit whatever the pace; an answer larger
// than the answer limit is a failed request. Redirects are not followed
// (the answer to the first request is the answer), only http is spoken,
// and the address is sent in its request-line form (request_line.h).
// The system's proxy settings (http_proxy, no_proxy) apply.

#include <chrono>
#include <cstddef>

#include "platform/platform.h"

namespace zentrova::platform {

struct WebLimits {
  std::size_t maxAnswerBytes = 4 * 1024 * 1024;
  std::chrono::milliseconds total{30000};
};

class CurlWeb final : public Web {
 public:
  explicit CurlWeb(WebLimits limits = {});
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) override;

 private:
  WebLimits limits_;
};

}  // namespace zentrova::platform
