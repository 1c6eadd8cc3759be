#pragma once
// The log file "Zentrova.dat": every diagnostic line of the system, written
// only when a switch asks for it. Each call opens, writes and closes the
// file; a file that cannot be opened makes the call a silent no-operation.

#include <string>
#include <string_view>

namespace zentrova::core {

inline constexpr int kAppendMode = 1;  // any other mode empties the file first

class LogFile {
 public:
  // The default is the relative name, so the file lies in the current
  // directory; tests give a path of their own.
  explicit LogFile(std::string path = "Zentrova.dat") : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Writes `text` up to its first zero character, then one line break, in
  // text mode: every LF is stored as CR LF (so "\r\n" becomes CR CR LF).
  void Append(std::string_view text, int mode) const;

 private:
  std::string path_;
};

}  // namespace zentrova::core
