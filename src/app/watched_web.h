#pragma once
// The web service of --site, watched: a run that could not reach it says
// so once at the end, with the reason of the first failure, instead of
// leaving the user to wonder why the reports lack what the service adds.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zentrova::app {

struct WebFailures {
  std::size_t count = 0;
  std::string firstError;  // "Could not resolve host: www.x.example"
};

class WatchedWeb final : public platform::Web {
 public:
  explicit WatchedWeb(std::unique_ptr<platform::Web> web) : web_(std::move(web)) {}

  platform::HttpResult HttpGet(const std::string& url,
                               const platform::HttpTimeouts& timeouts) override;

  // Nothing when every request was answered (or none was sent).
  std::optional<WebFailures> Failures() const;

 private:
  std::unique_ptr<platform::Web> web_;
  mutable std::mutex mutex_;  // requests come from the scan's thread
  WebFailures failures_;
};

}  // namespace zentrova::app
