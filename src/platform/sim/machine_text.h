#pragma once
// Text conversions between the machine file (UTF-8 JSON) and what the
// platform hands out: the system's 8-bit texts (U+0000-U+00FF map to one
// byte each) and the UTF-16LE of USB string descriptors.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentrova::platform::sim {

// UTF-8 to 8-bit text; nothing when a character lies beyond U+00FF or the
// input is not valid UTF-8.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8);

// 8-bit text to UTF-8, each byte the character of the same number.
std::string Latin1ToUtf8(std::string_view text);

// UTF-8 to UTF-16 code units; nothing on invalid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

}  // namespace zentrova::platform::sim
