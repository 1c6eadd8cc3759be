/*
 * On Windows, when the stream's standard handle is a console, this replaces the stream's buffer
 * with one that converts UTF-8 to UTF-16 and writes it with WriteConsoleW. The destructor flushes
 * the stream and puts the previous buffer back. Elsewhere the stream is left untouched.
 */
#include "app/console_output.h"

#include <streambuf>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zentrova::app {

#ifdef _WIN32

// Collects the bytes and writes the whole UTF-8 sequences among them as
// UTF-16 on each flush; an incomplete sequence at the end waits for the
// rest.
class ConsoleOutput::Buffer final : public std::streambuf {
 public:
  explicit Buffer(HANDLE console) : console_(console) {}
  ~Buffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(static_cast<char>(c));
    // Writes out once 4096 bytes are pending; smaller amounts wait for an explicit flush.
    if (pending_.size() >= kFlushBytes) sync();
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= kFlushBytes) sync();
    return n;
  }
  int sync() override {
    const std::size_t whole = WholeSequences();
    // When only a partial sequence is pending, nothing is written and success is reported.
    if (whole == 0) return 0;
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), units);
    DWORD written = 0;
    const bool ok = WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                                  nullptr) != 0;
    // Converted bytes are removed even when the console write fails, so they are not retried.
    pending_.erase(0, whole);
    return ok ? 0 : -1;
  }

 private:
  static constexpr std::size_t kFlushBytes = 4096;

  // The bytes up to the last complete UTF-8 sequence.
  std::size_t WholeSequences() const {
    std::size_t end = pending_.size();
    std::size_t back = 0;
    // Steps back over at most four trailing continuation bytes, which have the form 10xxxxxx.
    while (back < 4 && back < end &&
           (static_cast<unsigned char>(pending_[end - 1 - back]) & 0xC0) == 0x80) {
      ++back;
    }
    if (back < end) {
      const auto lead = static_cast<unsigned char>(pending_[end - 1 - back]);
      // The lead byte gives the expected length. For example, if pending ends in E2 82, then back
      // is 1 and the length is 3, which exceeds 2, so those two bytes are held back. For E2 82 AC,
      // back is 2 and 3 does not exceed 3, so all of it is written.
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length > back + 1) end -= back + 1;
    }
    return end;
  }

  HANDLE console_;
  std::string pending_;
};

ConsoleOutput::ConsoleOutput(std::ostream& stream, unsigned long standardHandle) : stream_(stream) {
  HANDLE handle = GetStdHandle(standardHandle);
  DWORD mode = 0;
  // A missing or redirected handle fails GetConsoleMode, so no buffer is installed and the stream
  // keeps its own.
  if (handle == INVALID_HANDLE_VALUE || !handle || !GetConsoleMode(handle, &mode)) return;
  // Flushing first sends earlier text through the old buffer before the swap.
  stream_.flush();
  buffer_ = std::make_unique<Buffer>(handle);
  previous_ = stream_.rdbuf(buffer_.get());
}

ConsoleOutput::~ConsoleOutput() {
  if (!buffer_) return;
  stream_.flush();
  stream_.rdbuf(previous_);
}

#else

class ConsoleOutput::Buffer {};

ConsoleOutput::ConsoleOutput(std::ostream& stream, unsigned long) : stream_(stream) {}

ConsoleOutput::~ConsoleOutput() = default;

#endif

}  // namespace zentrova::app
