/*
 * Converts between UTF-8, 8-bit text and UTF-16. Both conversions out of UTF-8 first decode the
 * whole input into code points with Decode. They then narrow each code point to a byte or split it
 * into surrogates, and any failure in either step yields nothing. The conversion into UTF-8 writes
 * the bytes directly.
 */
#include "platform/sim/machine_text.h"

#include <vector>

namespace zentrova::platform::sim {
namespace {

// Decodes UTF-8 into code points; nothing on a malformed sequence.
std::optional<std::vector<char32_t>> Decode(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // All `extra` continuation bytes must lie inside the input: a two-byte lead as the last byte
    // fails here.
    if (i + static_cast<std::size_t>(extra) >= utf8.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((cont & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 gives cp = 3, then (3 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (cont & 0x3F);
    }
    if (cp > 0x10FFFF) return std::nullopt;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      // A byte of 80h or more becomes two bytes: E9h gives C3h then A9h.
      utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return utf8;
}

std::optional<std::string> Utf8ToLatin1(std::string_view utf8) {
  const auto points = Decode(utf8);
  if (!points) return std::nullopt;
  std::string out;
  out.reserve(points->size());
  for (char32_t cp : *points) {
    // A single code point above FFh rejects the whole text; no partial result is returned.
    if (cp > 0xFF) return std::nullopt;
    out.push_back(static_cast<char>(cp));
  }
  return out;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  const auto points = Decode(utf8);
  if (!points) return std::nullopt;
  std::u16string out;
  for (char32_t cp : *points) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Code points from 10000h up become a surrogate pair: U+1F600 gives v = F600h, then D83Dh
      // and DE00h.
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

}  // namespace zentrova::platform::sim
