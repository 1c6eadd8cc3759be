#include "platform/web/request_line.h"

namespace zentrova::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kUnsafeMarks = "\"<>\\^`{|}#";
// Marks that may stand in the scheme, host and path but not inside a value
// of the query: '?' (only the first one opens the query), '%' (it would
// read as the start of an escape), '[' and ']' (reserved for a host).
constexpr std::string_view kValueMarks = "?%[]";

bool NeedsEncoding(unsigned char byte, bool inQuery) {
  const char c = static_cast<char>(byte);
  return byte <= 0x20 || byte >= 0x7F || kUnsafeMarks.find(c) != std::string_view::npos ||
         (inQuery && kValueMarks.find(c) != std::string_view::npos);
}

}  // namespace

std::string EncodeForRequestLine(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  bool inQuery = false;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEncoding(byte, inQuery)) {
      out.push_back('%');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    } else {
      out.push_back(c);
      inQuery = inQuery || c == '?';
    }
  }
  return out;
}

}  // namespace zentrova::platform
