/*
 * Converts between 8-bit texts and UTF-16LE code units in byte buffers, one byte per unit, and
 * cuts zero-ended texts out of char buffers; every read and write stops at the buffer's end
 * instead of failing.
 */
#include "platform/windows/wide_text.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace zentrova::platform::windows {

std::string NarrowUtf16Le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t units) {
  std::string text;
  for (std::size_t i = 0; i < units && at + 2 * i + 1 < bytes.size(); ++i) {
    const std::uint16_t unit = ReadLe16(bytes, at + 2 * i);
    if (unit == 0) break;
    text += unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  return text;
}

std::size_t WriteUtf16Le(std::span<std::uint8_t> bytes, std::size_t at, const std::string& text) {
  const std::size_t needed = 2 * (text.size() + 1);
  // A unit is written only when both its bytes fit, but the returned count still covers the whole
  // name, so "ab" needs 6 bytes.
  for (std::size_t i = 0; i <= text.size() && at + 2 * i + 1 < bytes.size(); ++i) {
    const auto unit = i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{0};
    WriteLe16(bytes, at + 2 * i, unit);
  }
  return needed;
}

std::string TextUntilZero(std::span<const char> buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

}  // namespace zentrova::platform::windows
