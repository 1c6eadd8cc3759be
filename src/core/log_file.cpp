#include "core/log_file.h"

#include <cstdio>
#include <memory>

namespace zentrova::core {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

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

void LogFile::Append(std::string_view text, int mode) const {
  std::unique_ptr<std::FILE, FileCloser> file(
      std::fopen(path_.c_str(), mode == kAppendMode ? "ab" : "wb"));
  if (!file) return;
  const std::string_view upToZero = text.substr(0, text.find('\0'));
  std::string bytes = TextModeBytes(upToZero);
  bytes += "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  std::fflush(file.get());
}

}  // namespace zentrova::core
