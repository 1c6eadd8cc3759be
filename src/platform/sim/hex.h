#pragma once
// Hexadecimal texts of machine files: byte strings ("06 05 00 00"), numbers
// written as "0x...", and offset or index keys (decimal or "0x...").

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::platform::sim {

// Pairs of hex digits, upper or lower case, with blanks allowed between
// (never inside) pairs. Nothing on a malformed text.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text);

// "0x" (or "0X") followed by 1..16 hex digits.
std::optional<std::uint64_t> ParseHexNumber(std::string_view text);

// An offset or index key: decimal digits, or a "0x..." number.
std::optional<std::uint64_t> ParseIndexKey(std::string_view text);

// Lower-case hex digits without separators.
std::string FormatHexLower(std::span<const std::uint8_t> bytes);

}  // namespace zentrova::platform::sim
