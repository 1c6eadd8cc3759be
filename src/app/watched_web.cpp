/*
 * Forwards each GET to the wrapped service and, under the mutex, counts the failed requests and
 * keeps the error text of the first one.
 */
#include "app/watched_web.h"

namespace zentrova::app {

platform::HttpResult WatchedWeb::HttpGet(const std::string& url,
                                         const platform::HttpTimeouts& timeouts) {
  platform::HttpResult result = web_->HttpGet(url, timeouts);
  if (!result.ok) {
    std::lock_guard lock(mutex_);
    // The count is tested before it rises, so only the first failure's error is kept; later
    // failures only add to the count.
    if (failures_.count++ == 0) failures_.firstError = result.error;
  }
  return result;
}

std::optional<WebFailures> WatchedWeb::Failures() const {
  std::lock_guard lock(mutex_);
  if (failures_.count == 0) return std::nullopt;
  return failures_;
}

}  // namespace zentrova::app
