/*
 * Whole-string forms of the per-character ASCII folds: the conversions copy the input and fold
 * each byte, and the comparisons fold both sides byte by byte, so bytes outside A to Z pass
 * through unchanged.
 */
#include "platform/ascii_case.h"

namespace zentrova::platform {

std::string ToAsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string ToAsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Folding never changes a length, so unequal sizes settle the comparison without looking at any
  // byte.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace zentrova::platform
