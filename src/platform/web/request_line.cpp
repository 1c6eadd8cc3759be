#include "platform/web/request_line.h"

namespace zentrova::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kUnsafeMarks = "\"<>\\^`{|}#";

bool NeedsEncoding(unsigned char byte) {
  return byte <= 0x20 || byte >= 0x7F ||
         kUnsafeMarks.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string EncodeForRequestLine(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEncoding(byte)) {
      out.push_back('%');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace zentrova::platform
