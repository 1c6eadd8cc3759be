#pragma once
// Small text helpers shared by every layer. Texts are 8-bit byte strings.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/hex_text.h"

namespace zentrova::core {

// The format checks of the C99 printf, which MinGW's "printf" archetype
// (msvcrt's formats) is not.
#if defined(__MINGW32__)
#define ZENTROVA_PRINTF_FORMAT gnu_printf
#else
#define ZENTROVA_PRINTF_FORMAT printf
#endif

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(ZENTROVA_PRINTF_FORMAT, 1, 2)));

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
using platform::SpacedHex;

// Replaces every "%c" of a heading format by the drive letter.
std::string FormatWithLetter(std::string_view format, char letter);

// The text padded on the right with blanks to `width` characters, as
// printf "%-Ns" does: a longer text is not cut.
std::string PadRight(std::string_view text, std::size_t width);

// The first value of a two-column report line: padded like PadRight, and
// a value as long as the column or longer keeps one blank before the
// second column.
std::string PadColumn(std::string_view text, std::size_t width);

// A report label: the label padded to 16 characters, then ": ".
// FormatLabel("Device SN") is "Device SN       : ".
std::string FormatLabel(std::string_view label);

// Every occurrence of `from` (not empty) replaced by `to`, in one pass from
// left to right; what was inserted is not searched again.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace zentrova::core
