/*
 * Turns response bytes into the texts and tests the probes use to recognise controllers. The
 * offset-based readers clip their ranges to the buffer, so an offset past the end gives an empty
 * text or zero bytes instead of a read beyond it.
 */
#include "probes/response_text.h"

#include <algorithm>

#include "core/text.h"

namespace zentrova::probes {

std::string HexTextOf(Bytes response) { return core::HexText(response); }

std::string CharacterText(Bytes response) {
  std::string out;
  out.reserve(response.size());
  for (std::uint8_t b : response) {
    if (b != 0) out.push_back(static_cast<char>(b));
  }
  return out;
}

std::string IdText(Bytes buffer, std::size_t offset) {
  std::uint8_t id[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    // Bytes past the buffer keep their zero: in a 6-byte buffer, offset 4 gives its two bytes
    // followed by "0000".
    if (offset + i < buffer.size()) id[i] = buffer[offset + i];
  }
  return core::HexText(id);
}

bool IsPresentId(std::string_view id) { return id != "FFFFFFFF" && id != "00000000"; }

std::string Swapped(std::string_view text) {
  // A text of two characters or fewer serves as both halves: "AB" gives "ABAB", and an empty text
  // gives "". "ABC" gives "BC" + "AB" = "BCAB".
  const std::string_view last = text.size() <= 2 ? text : text.substr(text.size() - 2);
  const std::string_view first = text.substr(0, 2);
  std::string out(last);
  out += first;
  return out;
}

std::string TextUpToZero(Bytes buffer, std::size_t begin, std::size_t length) {
  const std::string raw = RawText(buffer, begin, length);
  // find gives npos when there is no zero, and substr then keeps the whole text.
  return raw.substr(0, raw.find('\0'));
}

std::string RawText(Bytes buffer, std::size_t begin, std::size_t length) {
  if (begin >= buffer.size()) return {};
  const std::size_t n = std::min(length, buffer.size() - begin);
  return std::string(reinterpret_cast<const char*>(buffer.data() + begin), n);
}

std::string CharacterTextOf(Bytes buffer, std::size_t begin, std::size_t length) {
  if (begin >= buffer.size()) return {};
  return CharacterText(buffer.subspan(begin, std::min(length, buffer.size() - begin)));
}

bool ContainsPastStart(std::string_view text, std::string_view needle) {
  return text.size() >= 1 && text.find(needle, 1) != std::string_view::npos;
}

int OccurrenceCount(std::string_view hexText, std::string_view id) {
  int count = 0;
  // Example: "0A0A0A" with "0A" finds hits at 2 and 4, then none from 6, so the count is 2; the
  // hit at 0 is skipped.
  std::size_t p = hexText.find(id, 1);
  while (p != std::string_view::npos && p + 1 < hexText.size()) {
    ++count;
    p = hexText.find(id, p + 2);
  }
  return count;
}

bool AllBytesAre(Bytes buffer, std::size_t begin, std::size_t end, std::uint8_t a, std::uint8_t b) {
  // An end past the buffer is clipped; when begin is at or past end, the loop does not run and the
  // result is true.
  end = std::min(end, buffer.size());
  for (std::size_t i = begin; i < end; ++i) {
    if (buffer[i] != a && buffer[i] != b) return false;
  }
  return true;
}

}  // namespace zentrova::probes
