#pragma once
// The web client of every backend: one HTTP GET on libcurl, which is
// loaded at the first request (curl_library.h); when it cannot be loaded,
// every request fails with the reason.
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
#include <memory>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/web/http_web.h"

namespace zentrova::platform {

// The shared object of the libcurl the program was built against (ABI 4).
inline constexpr const char* kCurlLibrary = "libcurl.so.4";

class CurlLibrary;

class CurlWeb final : public Web {
 public:
  // `library` names the shared object to load (tests name a missing one).
  explicit CurlWeb(WebLimits limits = {}, std::string library = kCurlLibrary);
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) override;

 private:
  // The loaded library, loading it at the first call; null when it cannot
  // be loaded (`loadError_` says why).
  const CurlLibrary* Library();

  WebLimits limits_;
  std::string libraryName_;
  std::mutex loading_;
  bool tried_ = false;
  std::unique_ptr<CurlLibrary> library_;
  std::string loadError_;
};

}  // namespace zentrova::platform
