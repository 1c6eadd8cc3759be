#pragma once
// The USB entries of a drive database in the format of smartmontools'
// drivedb.h: C source text, a list of five-string initialisers
//   { "USB: DEVICE; BRIDGE", "<vendor:product regex>", "<bcdDevice regex>",
//     "<unused>", "-d <device type>" },
// with comments, blank space and adjacent string literals joined as C joins
// them. Entries whose first string does not begin with "USB:" describe
// disks by model and are skipped; so is every malformed entry, the reading
// goes on at the next "{".
//
// The text may come from anywhere (a file a user updated, a machine file),
// so reading it is bounded: a text above platform::kDriveDatabaseMaxBytes
// is not read at all, a string above kMaxStringBytes spoils its entry, at most
// kMaxUsbEntries entries are kept, and a pattern is kept only in the small
// form the USB entries use (see UsbPattern). Nothing here throws.

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zentrova::usb {

inline constexpr std::size_t kMaxStringBytes = 4096;
inline constexpr std::size_t kMaxUsbEntries = 4096;
// The longest USB pattern kept, and the most repetition marks (* + ?) in
// one; a repetition follows a single character, a "." or a bracket
// expression, never a group. The database's USB patterns stay far below
// (the longest is under 50 characters, with one ".*"), and so a pattern can
// cost no more than a few thousand steps on the 13 characters it is
// matched against.
inline constexpr std::size_t kMaxPatternLength = 128;
inline constexpr std::size_t kMaxRepetitions = 4;

// A POSIX extended regular expression that must match a whole text.
class UsbPattern {
 public:
  // Nothing when the pattern is empty, too long, not of the kept form, or
  // does not compile.
  static std::optional<UsbPattern> Compile(std::string_view pattern);
  bool Matches(const std::string& text) const;

 private:
  explicit UsbPattern(std::regex regex) : regex_(std::move(regex)) {}
  std::regex regex_;
};

struct UsbDatabaseEntry {
  std::string device;      // "Samsung G2 Portable"; empty when the entry names none
  std::string bridge;      // "JMicron JMS583"; empty when the entry names none
  std::string deviceType;  // the -d type: "sntjmicron", "sat,12", ...; empty: unsupported
  UsbPattern ids;          // matches "0xvvvv:0xpppp" (lower-case hex)
  std::optional<UsbPattern> revisions;  // matches "0xhhhh" of bcdDevice; none: any
};

// The USB entries of a database text, in file order.
std::vector<UsbDatabaseEntry> ReadUsbEntries(std::string_view text);

}  // namespace zentrova::usb
