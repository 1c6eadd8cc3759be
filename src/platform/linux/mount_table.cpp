/*
 * Parses mountinfo text into Mount records and finds the mount of a device. ParseMountInfo splits
 * the text into lines, and ParseLine splits each line on whitespace, reads the device number and
 * mount point from fixed positions, then skips the optional fields up to the "-" separator to
 * reach the type and source. Unescape decodes three-digit octal escapes in the mount point and
 * source. Any line that fails a step is dropped, so an empty text gives no mounts, and FindMount
 * returns the first match in text order.
 */
#include "platform/linux/mount_table.h"

#include <charconv>
#include <sstream>

namespace zentrova::platform::linux_backend {

namespace {

// mountinfo fields: id, parent id, major:minor, root, mount point, options,
// optional fields up to "-", then type, source, super options.
constexpr std::size_t kDeviceField = 2;
constexpr std::size_t kMountPointField = 4;
constexpr std::size_t kFirstOptionalField = 6;

// "\040" becomes a space. A backslash followed by fewer than three characters, by non-octal
// digits, or by a value of 256 or more such as "\777" is kept literally.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string_view digits = s.substr(i + 1, 3);
      unsigned value = 0;
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
      if (ec == std::errc() && end == digits.data() + digits.size() && value < 256) {
        out.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// "8:17" gives major 8 and minor 17. A missing colon, an empty side, or trailing text such as
// "8:17x" fails.
bool ParseDevice(std::string_view text, Mount& m) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const auto a = std::from_chars(text.data(), text.data() + colon, m.major);
  const auto b = std::from_chars(text.data() + colon + 1, text.data() + text.size(), m.minor);
  return a.ec == std::errc() && b.ec == std::errc() && a.ptr == text.data() + colon &&
         b.ptr == text.data() + text.size();
}

std::optional<Mount> ParseLine(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  // Fewer than nine fields cannot hold the six fixed fields, the separator, a type and a source.
  if (fields.size() < kFirstOptionalField + 3) return std::nullopt;
  Mount m;
  if (!ParseDevice(fields[kDeviceField], m)) return std::nullopt;
  m.mountPoint = Unescape(fields[kMountPointField]);
  std::size_t i = kFirstOptionalField;
  while (i < fields.size() && fields[i] != "-") ++i;
  // The separator must be followed by both a type and a source. A line without "-" is also
  // rejected here.
  if (i + 2 >= fields.size()) return std::nullopt;
  m.fsType = fields[i + 1];
  m.source = Unescape(fields[i + 2]);
  return m;
}

}  // namespace

std::vector<Mount> ParseMountInfo(std::string_view text) {
  std::vector<Mount> out;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    if (auto m = ParseLine(line)) out.push_back(std::move(*m));
  }
  return out;
}

// Major 0 never matches by number, and the source is compared only when a device node is given.
std::optional<Mount> FindMount(const std::vector<Mount>& mounts, std::uint32_t major,
                               std::uint32_t minor, const std::string& devnode) {
  for (const Mount& m : mounts) {
    if ((m.major == major && m.minor == minor && major != 0) ||
        (!devnode.empty() && m.source == devnode)) {
      return m;
    }
  }
  return std::nullopt;
}

}  // namespace zentrova::platform::linux_backend
