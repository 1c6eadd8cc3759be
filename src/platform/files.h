#pragma once
// Files the program reads and writes by name: the log file, the controller
// program images the user supplies, the trace and capture files. A name is
// a path relative to the directory the implementation is rooted at, or an
// absolute path. Nothing above the boundary opens a file itself, so a
// backend decides where files lie and a test never has to change the
// working directory.
//
// Every operation has an honest default: the file is absent, cannot be read
// and cannot be written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentrova::platform {

enum class FileKind {
  kAbsent,     // nothing of that name (a dangling link is not absent)
  kRegular,    // a file that can hold bytes
  kDirectory,  // a directory
  kOther,      // anything else: a device node, a pipe, a dangling link
};

struct FileStatus {
  FileKind kind = FileKind::kAbsent;
  std::uint64_t size = 0;  // bytes, for a regular file
};

enum class WriteMode {
  kAppend,   // add the bytes at the end, creating the file when absent
  kReplace,  // the bytes become the whole file
};

// The outcome of a write: done, or the reason it could not be done as the
// system gives it ("Permission denied").
struct WriteResult {
  bool ok = false;
  std::string error;  // when not ok

  explicit operator bool() const { return ok; }
};

class Files {
 public:
  virtual ~Files() = default;
  virtual FileStatus Status(const std::string& name) {
    (void)name;
    return {};
  }
  // The whole content of a regular file; nothing when it cannot be read.
  virtual std::optional<std::string> Read(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
  // Not ok, with the reason, when the file cannot be opened or written. A
  // directory that does not exist is never created.
  virtual WriteResult Write(const std::string& name, std::string_view bytes, WriteMode mode) {
    (void)name, (void)bytes, (void)mode;
    return {false, "no files in this backend"};
  }
};

}  // namespace zentrova::platform
