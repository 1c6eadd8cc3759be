#pragma once
// The command log: the staging text in which a command's heading and a hex
// dump of its data are assembled before they go to the log file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/log_file.h"

namespace zentrova::core {

class CommandLog {
 public:
  const std::string& text() const { return text_; }

  // A heading format with "%c" for the drive letter replaces the log; a
  // format that begins with "%s" stands for the log itself and so appends.
  void Heading(std::string_view format, char letter);
  // Replaces the log with a finished text.
  void Set(std::string text) { text_ = std::move(text); }
  void Append(std::string_view text) { text_ += text; }
  // Appends the bytes as "%02X " each, with a line break before every 16th.
  void Dump(std::span<const std::uint8_t> bytes);
  void Empty() { text_.clear(); }
  // Hands the whole log to the log file in append mode; the log stays.
  void Write(const LogFile& file) const { file.Append(text_, LogMode::kAppend); }

 private:
  std::string text_;
};

}  // namespace zentrova::core
