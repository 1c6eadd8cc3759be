#pragma once
// Texts the probes derive from a response (bytes 0 to transferred-1).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zentrova::probes {

using Bytes = std::span<const std::uint8_t>;

// Every byte as two upper-case hex digits: 3A BF 00 -> "3ABF00".
std::string HexTextOf(Bytes response);
// Every byte as a character, zero bytes left out: 41 00 42 -> "AB".
std::string CharacterText(Bytes response);
// The four bytes at offset k as "%02X%02X%02X%02X"; bytes beyond the
// response read as zero (the buffer's fill).
std::string IdText(Bytes buffer, std::size_t offset);
// An ID text that is neither "FFFFFFFF" nor "00000000".
bool IsPresentId(std::string_view id);
// The last two characters followed by the first two: "090C" -> "0C09".
std::string Swapped(std::string_view text);
// The characters of bytes [begin, begin+length) up to the first zero byte.
std::string TextUpToZero(Bytes buffer, std::size_t begin, std::size_t length);
// The characters of bytes [begin, begin+length), zero bytes included.
std::string RawText(Bytes buffer, std::size_t begin, std::size_t length);
// The character text of bytes [begin, begin+length) (zero bytes left out).
std::string CharacterTextOf(Bytes buffer, std::size_t begin, std::size_t length);
// `needle` occurs in `text` at a position of 1 or more.
bool ContainsPastStart(std::string_view text, std::string_view needle);
// The occurrences of `id` in a hex text, counted from position 1 on: after
// a hit at p the search goes on from p + 2, so a hit at position 0 never
// counts and a hit may straddle two bytes.
int OccurrenceCount(std::string_view hexText, std::string_view id);
// Every byte of [begin, end) is one of the two values.
bool AllBytesAre(Bytes buffer, std::size_t begin, std::size_t end, std::uint8_t a, std::uint8_t b);

}  // namespace zentrova::probes
