#pragma once
// ASCII case, the same under every locale: registry keys, device paths,
// instance IDs, URLs and the names the program compares. Bytes beyond
// ASCII are left as they are.

#include <string>
#include <string_view>

namespace zentrova::platform {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToAsciiLower(std::string_view text);
std::string ToAsciiUpper(std::string_view text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace zentrova::platform
