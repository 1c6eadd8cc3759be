/*
 * Post builds the stamped entry outside the lock and appends it under the mutex. It calls the
 * display with a copy of the whole log after unlocking, so a display that blocks or posts again
 * does not hold the mutex.
 */
#include "core/status_log.h"

#include <array>

namespace zentrova::core {

std::string TimeStamp(const std::optional<std::tm>& now) {
  if (!now) return {};
  std::array<char, 128> buffer{};
  // strftime returns 0 when the text does not fit, which gives an empty stamp.
  const std::size_t n = std::strftime(buffer.data(), buffer.size(), "[%Y-%m-%d %H:%M:%S] ", &*now);
  return std::string(buffer.data(), n);
}

void StatusLog::SetDisplay(Display display) {
  std::lock_guard lock(mutex_);
  display_ = std::move(display);
}

void StatusLog::Post(std::string_view message, const std::optional<std::tm>& now) {
  std::string entry = TimeStamp(now);
  entry += message;
  entry += ";\r\n\r\n";
  std::string whole;
  Display display;
  {
    std::lock_guard lock(mutex_);
    text_ += entry;
    whole = text_;
    display = display_;
  }
  if (display) display(whole);
}

void StatusLog::Empty() {
  std::lock_guard lock(mutex_);
  text_.clear();
}

std::string StatusLog::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace zentrova::core
