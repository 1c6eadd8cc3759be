/*
 * Turns a log line into the bytes a text-mode write would store and hands them to the files,
 * replacing or appending by mode.
 */
#include "core/log_file.h"

namespace zentrova::core {

namespace {
// The text as a text-mode write stores it: LF becomes CR LF.
std::string TextModeBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}
}  // namespace

void LogFile::Append(std::string_view text, LogMode mode) const {
  if (!files_ || (stop_ && stop_->load())) return;
  const std::string_view upToZero = text.substr(0, text.find('\0'));
  std::string bytes = TextModeBytes(upToZero);
  // The closing CR LF is added after the conversion, so its LF is not doubled into CR CR LF.
  bytes += "\r\n";
  // Any mode other than kAppend, that is kStartAfresh, replaces the file.
  files_->Write(
      name_, bytes,
      mode == LogMode::kAppend ? platform::WriteMode::kAppend : platform::WriteMode::kReplace);
}

std::optional<std::string> LogFile::Read() const {
  if (!files_) return std::nullopt;
  return files_->Read(name_);
}

}  // namespace zentrova::core
