/*
 * Reads the vendor lines of pci.ids text into a map from ID to name, and writes such a map back as
 * text of the same form. ReadPciVendors cuts the text at each newline and hands every line to
 * ReadLine, which keeps only lines of four hex digits, two spaces and a name.
 */
#include "platform/pci_ids.h"

#include <array>
#include <cstdio>
#include <optional>

namespace zentrova::platform {

namespace {

constexpr std::size_t kIdDigits = 4;
constexpr std::string_view kSeparator = "  ";

// Folds each digit of either case in as four more bits, so "10DE" gives 0x10de; any other
// character gives nothing.
std::optional<std::uint16_t> HexId(std::string_view digits) {
  std::uint16_t id = 0;
  for (const char c : digits) {
    int value = 0;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      value = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    id = static_cast<std::uint16_t>((id << 4) | value);
  }
  return id;
}

// A vendor line's ID and name; nothing for any other line.
void ReadLine(std::string_view line, std::map<std::uint16_t, std::string>& vendors) {
  // Drops a trailing carriage return so text with CRLF line ends reads the same and names carry no
  // '\r'.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The name needs at least one character. Lines starting with a tab or a non-hex character, such
  // as device, class and comment lines, fail here or in HexId.
  if (line.size() <= kIdDigits + kSeparator.size() ||
      line.substr(kIdDigits, kSeparator.size()) != kSeparator) {
    return;
  }
  const auto id = HexId(line.substr(0, kIdDigits));
  if (!id) return;
  const std::string_view name = line.substr(kIdDigits + kSeparator.size());
  // emplace leaves an existing entry in place, so a later line with the same ID is ignored.
  vendors.emplace(*id, std::string(name));  // the first line of an ID counts
}

}  // namespace

std::map<std::uint16_t, std::string> ReadPciVendors(std::string_view text) {
  std::map<std::uint16_t, std::string> vendors;
  while (!text.empty()) {
    // A last line without a newline still gets read, since substr with npos takes the rest.
    const std::size_t end = text.find('\n');
    ReadLine(text.substr(0, end), vendors);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return vendors;
}

std::string PciIdsText(const std::map<std::uint16_t, std::string>& vendors) {
  std::string text;
  for (const auto& [id, name] : vendors) {
    std::array<char, kIdDigits + 1> digits{};
    // A 16-bit ID needs at most four hex digits, and the buffer holds them plus the terminator.
    std::snprintf(digits.data(), digits.size(), "%04x", static_cast<unsigned>(id));
    text.append(digits.data()).append(kSeparator).append(name).push_back('\n');
  }
  return text;
}

}  // namespace zentrova::platform
