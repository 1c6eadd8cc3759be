/*
 * Formats bytes as upper-case hex pairs separated by single blanks.
 */
#include "platform/hex_text.h"

namespace zentrova::platform {

std::string SpacedHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Three characters per byte covers each pair and its blank. An empty span returns "".
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out.push_back(' ');
    // High nibble first, so 0x6A becomes "6A".
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

}  // namespace zentrova::platform
