/*
 * Builds USB GET_DESCRIPTOR answers: a configuration found by walking the sysfs descriptors blob,
 * the single-language string descriptor 0, and string descriptors transcoded from UTF-8 to
 * UTF-16LE. Every answer passes through Cut, which truncates it to the requested wLength.
 */
#include "platform/linux/sysfs_descriptors.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/usb_descriptor_layout.h"

namespace zentrova::platform::linux_backend {

namespace {

namespace ud = usb_descriptor;
namespace cd = usb_descriptor::configuration;

constexpr std::size_t kMaxStringDescriptor =
    ud::kHeader + 2 * ud::kMaxStringUnits;  // bLength is a byte; whole code units
constexpr char32_t kReplacement = 0xFFFD;

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::uint16_t wLength) {
  if (bytes.size() > wLength) bytes.resize(wLength);
  return bytes;
}

// Decodes one UTF-8 sequence at `at`, advancing it; malformed input gives
// U+FFFD and advances one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  // An invalid lead byte or a sequence running past the end yields U+FFFD and advances one byte,
  // so decoding resumes at the next byte.
  if (length == 0 || at + length > s.size()) {
    ++at;
    return kReplacement;
  }
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  // Values above U+10FFFF and UTF-16 surrogate values become U+FFFD, with the whole sequence
  // consumed.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUnit(std::vector<std::uint8_t>& out, char16_t unit) {
  AppendLe16(out, static_cast<std::uint16_t>(unit));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ConfigurationFrom(
    std::span<const std::uint8_t> descriptors, std::uint8_t index, std::uint16_t wLength) {
  // Configurations follow the device descriptor back to back, each skipped by its wTotalLength, so
  // index 2 is reached after two hops.
  std::size_t at = ud::device::kSize;
  for (std::uint8_t i = 0;; ++i) {
    if (at + cd::kSize > descriptors.size()) return std::nullopt;
    const std::size_t total = ReadLe16(descriptors, at + cd::kTotalLength);
    if (total < cd::kSize) return std::nullopt;
    // A configuration whose total runs past the blob is returned with only the bytes that exist.
    const std::size_t available = std::min(total, descriptors.size() - at);
    if (i == index) {
      const auto config = descriptors.subspan(at, available);
      return Cut(std::vector<std::uint8_t>(config.begin(), config.end()), wLength);
    }
    at += total;
  }
}

std::vector<std::uint8_t> LanguageDescriptor(std::uint16_t wLength) {
  std::vector<std::uint8_t> out{ud::kHeader + 2, ud::kTypeString};
  AppendLe16(out, ud::kLanguageEnglishUs);
  return Cut(std::move(out), wLength);
}

std::vector<std::uint8_t> StringDescriptor(std::string_view utf8, std::uint16_t wLength) {
  std::vector<std::uint8_t> out{0, ud::kTypeString};
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, at);
    const std::size_t needed = cp > 0xFFFF ? 4 : 2;
    // Stops before a character that would overflow the descriptor, so a surrogate pair is never
    // split.
    if (out.size() + needed > kMaxStringDescriptor) break;
    if (cp > 0xFFFF) {
      // For U+1F600: minus 0x10000 is 0xF600, giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 =
      // 0xDE00.
      AppendUnit(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      AppendUnit(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      AppendUnit(out, static_cast<char16_t>(cp));
    }
  }
  // bLength is set before Cut, so a truncated answer still reports the full descriptor's size.
  out[0] = static_cast<std::uint8_t>(out.size());
  return Cut(std::move(out), wLength);
}

}  // namespace zentrova::platform::linux_backend
