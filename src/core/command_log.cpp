/*
 * Builds the command log's text: Heading either replaces it or appends to it, and Dump appends
 * bytes as hex.
 */
#include "core/command_log.h"

#include "core/text.h"

namespace zentrova::core {

void CommandLog::Heading(std::string_view format, char letter) {
  constexpr std::string_view kSelf = "%s";
  if (format.starts_with(kSelf)) {
    text_ += FormatWithLetter(format.substr(kSelf.size()), letter);
  } else {
    text_ = FormatWithLetter(format, letter);
  }
}

void CommandLog::Dump(std::span<const std::uint8_t> bytes) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  text_.reserve(text_.size() + bytes.size() * 3 + bytes.size() / 8 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The break also comes before byte 0, so 20 bytes give a break, 16 entries, a break and 4
    // entries.
    if (i % 16 == 0) text_ += "\r\n";
    text_.push_back(kHexDigits[bytes[i] >> 4]);
    text_.push_back(kHexDigits[bytes[i] & 0x0F]);
    text_.push_back(' ');
  }
}

}  // namespace zentrova::core
