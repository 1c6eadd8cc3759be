#pragma once
// The web client that speaks HTTP for real: libcurl on Linux
// (curl_web.h), WinINet on Windows (wininet_web.h). Both bound what a
// request may cost in the same way and give the same answers: the HTTP
// status is not a failure, redirects are not followed, only http is
// spoken, and the address is sent in its request-line form.

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/platform.h"

namespace zentrova::platform {

struct WebLimits {
  std::size_t maxAnswerBytes = 4 * 1024 * 1024;
  std::chrono::milliseconds total{30000};
};

// The client of this operating system.
std::unique_ptr<Web> MakeHttpWeb(WebLimits limits = {});

}  // namespace zentrova::platform
