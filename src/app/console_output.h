#pragma once
// Standard output and error on a Windows console: the program's text is
// UTF-8, which a console shows in its code page ("41 ┬░C" for "41 °C"), so
// text bound for a console goes out as UTF-16 with WriteConsoleW. Output
// redirected to a file or a pipe keeps its UTF-8 bytes, the same as on
// Linux. Elsewhere this does nothing.

#include <memory>
#include <ostream>

namespace zentrova::app {

// While it lives, `stream` (std::cout or std::cerr) writes to the console
// of `standardHandle` (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE) in UTF-16
// when that handle is a console.
class ConsoleOutput {
 public:
  ConsoleOutput(std::ostream& stream, unsigned long standardHandle);
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  class Buffer;
  std::ostream& stream_;
  std::unique_ptr<Buffer> buffer_;
  std::streambuf* previous_ = nullptr;
};

}  // namespace zentrova::app
