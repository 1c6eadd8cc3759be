#pragma once
// Small text helpers shared by every layer. Texts are 8-bit byte strings.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zentrova::core {

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// White space removed from both ends (blank, tab, CR, LF, VT, FF).
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);

// True when `needle` occurs in `text` (an empty needle occurs everywhere).
inline bool Contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

// Every byte as two upper-case hex digits, no separators: 3A BF 00 -> "3ABF00".
std::string HexText(std::span<const std::uint8_t> bytes);

// Upper-case hex pairs separated by one blank: "06 05 00".
std::string SpacedHex(std::span<const std::uint8_t> bytes);

// Replaces every "%c" of a heading format by the drive letter.
std::string FormatWithLetter(std::string_view format, char letter);

}  // namespace zentrova::core
