#pragma once
// The log file "Zentrova.dat": every diagnostic line of the system, written
// only when a switch asks for it. Each call writes the whole line at once
// through the boundary's files; a file that cannot be written makes the
// call a silent no-operation.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace zentrova::core {

inline constexpr std::string_view kLogFileName = "Zentrova.dat";

// How a line reaches the log file.
enum class LogMode {
  kAppend,      // after what the file holds
  kStartAfresh  // the file is emptied first
};

class LogFile {
 public:
  // A log file with no files behind it: every line is dropped.
  LogFile() = default;
  // The log file `name` among `files` (the program gives the current
  // directory's files); `files` must outlive this.
  explicit LogFile(platform::Files& files, std::string name = std::string(kLogFileName))
      : files_(&files), name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Once `*stop` is set, every line is dropped (a dialog the user closed
  // leaves the file as it was).
  void SetStop(const std::atomic<bool>* stop) { stop_ = stop; }

  // Writes `text` up to its first zero character, then one line break, in
  // text mode: every LF is stored as CR LF (so "\r\n" becomes CR CR LF).
  void Append(std::string_view text, LogMode mode) const;

  // What the file holds now; nothing when it cannot be read.
  std::optional<std::string> Read() const;

 private:
  platform::Files* files_ = nullptr;
  std::string name_ = std::string(kLogFileName);
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace zentrova::core
