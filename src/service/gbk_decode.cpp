#include "service/gbk_decode.h"

#include <iconv.h>

#include <cerrno>

namespace zentrova::service {

namespace {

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
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Without a GBK converter only ASCII can be told: every other byte is
// replaced, as an undecodable one would be.
std::string AsciiOnly(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
    } else {
      out += kReplacement;
    }
  }
  return out;
}

}  // namespace

// One iconv conversion over the whole text, each undecodable byte replaced.
std::string GbkToUtf8(std::string_view bytes) {
  Converter converter;
  if (!converter.ok()) return AsciiOnly(bytes);
  std::string out;
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // An invalid or incomplete sequence: one byte is replaced.
    out += kReplacement;
    ++inPtr;
    --inLeft;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace zentrova::service
