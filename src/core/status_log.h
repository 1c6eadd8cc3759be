#pragma once
// The status log: the time-stamped account of what a scan finds, shown in
// the report pane while the scan runs. Safe to post from any thread.

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zentrova::core {

class StatusLog {
 public:
  // Called with the whole log after every post (the pane's status display).
  using Display = std::function<void(const std::string&)>;

  void SetDisplay(Display display);

  // Appends time stamp + message + ";\r\n\r\n" and shows the whole log.
  void Post(std::string_view message, const std::optional<std::tm>& now);
  void Empty();
  std::string text() const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
  Display display_;
};

// "[%Y-%m-%d %H:%M:%S] ", or the empty text without a time.
std::string TimeStamp(const std::optional<std::tm>& now);

// Posts a message with the platform's local time.
inline void PostStatusMessage(StatusLog& log, platform::SystemInfo& clock,
                              std::string_view message) {
  log.Post(message, clock.LocalTime());
}

}  // namespace zentrova::core
