/*
 * Byte-string helpers for formatting, trimming, hex output, padding and replacement; none keeps
 * state.
 */
#include "core/text.h"

#include <cstdarg>
#include <cstdio>

namespace zentrova::core {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The sizing pass consumes its va_list, so it runs on a copy and the real write uses the
  // untouched args.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (length > 0) {
    // One more byte for vsnprintf's terminating null, which is cut off again after writing; an
    // empty result or a negative error length leaves the text empty.
    out.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return out;
}

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsWhiteSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High nibble first, then low: 0x3A gives '3' then 'A'.
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0x0F]);
  }
  return out;
}

std::string FormatWithLetter(std::string_view format, char letter) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A '%' not followed by 'c' is copied as is, so "%%c" becomes "%" followed by the letter.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'c') {
      out.push_back(letter);
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string PadColumn(std::string_view text, std::size_t width) {
  std::string out = PadRight(text, width);
  // With width 4, "ab" gives "ab  " and "abcd" gives "abcd ".
  if (text.size() >= width) out.push_back(' ');
  return out;
}

std::string FormatLabel(std::string_view label) {
  constexpr std::size_t kLabelWidth = 16;
  return PadRight(label, kLabelWidth) + ": ";
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, pos)) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes after the match, so overlapping matches are not replaced: "aaa" with "aa"
    // replaced by "b" gives "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace zentrova::core
