#include <windows.h>

#include <array>

#include "service/gbk_decode.h"

namespace zentrova::service {

namespace {

constexpr UINT kGbkCodePage = 936;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Code page 936 gives 0x80 the euro sign; GBK has no character there, and
// the Linux build (iconv's GBK) replaces it: so does this one, so that
// both builds show the same text.
constexpr unsigned char kEuroByte = 0x80;
constexpr unsigned char kNoLeadByte = 0xFF;

void AppendUtf8(const wchar_t* wide, int count, std::string& out) {
  std::array<char, 8> utf8{};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, count, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, nullptr);
  if (bytes <= 0) {
    out += kReplacement;
    return;
  }
  out.append(utf8.data(), static_cast<std::size_t>(bytes));
}

// One character: its bytes in the text and its UTF-16 form. No bytes when
// the byte at `at` starts no character.
struct Decoded {
  int bytes = 0;
  std::array<wchar_t, 2> wide{};
  int units = 0;
};

Decoded DecodeOne(std::string_view text, std::size_t at) {
  Decoded one;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead == kEuroByte || lead == kNoLeadByte) return one;
  const int length = IsDBCSLeadByteEx(kGbkCodePage, lead) ? 2 : 1;
  if (at + length > text.size()) return one;
  one.units = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, text.data() + at, length,
                                  one.wide.data(), static_cast<int>(one.wide.size()));
  if (one.units > 0) one.bytes = length;
  return one;
}

}  // namespace

// Character by character, so that a bad byte costs one replacement and
// decoding resumes right after it, as iconv does on Linux.
std::string GbkToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    const Decoded one = DecodeOne(bytes, at);
    if (one.bytes == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    AppendUtf8(one.wide.data(), one.units, out);
    at += static_cast<std::size_t>(one.bytes);
  }
  return out;
}

}  // namespace zentrova::service
