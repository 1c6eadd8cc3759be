/*
 * Low-level readers for NVMe structures: little-endian integers and blank-padded ASCII fields.
 * None of them check bounds.
 */
#include "nvme/nvme_bytes.h"

#include <limits>

namespace zentrova::nvme {

std::uint64_t ReadLe64(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint64_t value = 0;
  // Byte i fills bits 8i to 8i+7. No bounds check is made, so the caller must keep at + 8 within
  // the span.
  for (std::size_t i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  return value;
}

std::uint64_t ReadCounter128(std::span<const std::uint8_t> b, std::size_t at) {
  // Example: a low half of 1000 and a high half of 0 give 1000, while any nonzero byte in the high
  // half gives the maximum.
  if (ReadLe64(b, at + 8) != 0) return std::numeric_limits<std::uint64_t>::max();
  return ReadLe64(b, at);
}

std::string ReadPaddedText(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::string text;
  for (std::size_t i = at; i < at + size; ++i) {
    const std::uint8_t c = b[i];
    // NUL becomes a blank, so NUL padding is trimmed like blank padding. "  AB\0\0" gives "AB".
    text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : (c == 0 ? ' ' : '?'));
  }
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace zentrova::nvme
