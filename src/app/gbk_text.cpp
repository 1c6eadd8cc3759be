/*
 * Converts GBK bytes to UTF-8 with iconv, through a 256-byte buffer that is appended to the output
 * after each call. A byte that starts an invalid or incomplete sequence becomes U+FFFD, and
 * conversion resumes at the next byte. Converter owns the descriptor and closes it when the call
 * returns.
 */
#include "app/gbk_text.h"

#include <iconv.h>

#include <cerrno>

namespace zentrova::app {

namespace {

// The three UTF-8 bytes of U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One iconv conversion descriptor for the length of a call.
class Converter {
 public:
  Converter() : cd_(iconv_open("UTF-8", "GBK")) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as (iconv_t)-1, which is also why the destructor skips iconv_close
  // then.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string GbkToUtf8(std::string_view text) {
  Converter converter;
  // Without a converter, the bytes are returned unchanged.
  if (!converter.ok()) return std::string(text);
  std::string out;
  // iconv's interface takes a non-const input pointer, but it only reads through it.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // Success, or E2BIG (the buffer filled up and has been flushed above), just loops for the rest
    // of the input.
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // An invalid or incomplete sequence: one byte is replaced.
    out += kReplacement;
    ++in;
    --inLeft;
    // Resets the descriptor's shift state, so the sequence after the skipped byte starts fresh.
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace zentrova::app
