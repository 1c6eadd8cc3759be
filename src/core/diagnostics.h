#pragma once
// The diagnostic sink: lines the system writes for a developer ("Get Chip
// failed", "Failed to get a handle", ...). They are discarded unless the
// front end installs a writer (the command line's `--verbose`). Standard
// output carries the program's own output and is never used for them.

#include <functional>
#include <string>
#include <string_view>

namespace zentrova::core {

class Diagnostics {
 public:
  using Writer = std::function<void(std::string_view)>;
  void SetWriter(Writer writer) { writer_ = std::move(writer); }
  void Write(std::string_view line) const {
    if (writer_) writer_(line);
  }

 private:
  Writer writer_;
};

}  // namespace zentrova::core
