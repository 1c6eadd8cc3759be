#pragma once
// One inspection of a disk as the health history keeps it: when (the
// machine's local time), what the scan took the disk for, its verdict and
// the readings it gave. Each reading is one of the measures below; a disk
// gives those it has, the others stay empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zentrova::history {

enum class Measure : std::size_t {
  kTemperature,
  kPowerOnHours,
  kPowerCycles,
  kReallocatedSectors,
  kPendingSectors,
  kUncorrectableSectors,
  kCrcErrors,
  kPercentageUsed,
  kAvailableSpare,
  kMediaErrors,
  kDataWritten,
};
inline constexpr std::size_t kMeasureCount = 11;

// Which way a measure goes when the disk gets worse.
enum class Worse { kNever, kRising, kFalling };

struct MeasureInfo {
  Measure measure;
  std::string_view key;     // the JSON key and the history file's column
  std::string_view name;    // in a report line: "reallocated sectors"
  std::string_view column;  // the heading of the history listing
  Worse worse;
};

// In Measure order.
std::span<const MeasureInfo> Measures();
const MeasureInfo& InfoOf(Measure measure);

struct DiskReading {
  std::string time;     // "YYYY-MM-DD HH:MM:SS", the machine's local time
  std::string kind;     // "ssd", "hard-disk", "nvme"...: the --json "kind"
  std::string verdict;  // "Good", "Caution", "Bad"
  std::array<std::optional<std::int64_t>, kMeasureCount> values{};

  std::optional<std::int64_t> operator[](Measure m) const {
    return values[static_cast<std::size_t>(m)];
  }
  void Set(Measure m, std::int64_t value) { values[static_cast<std::size_t>(m)] = value; }
  bool operator==(const DiskReading&) const = default;
};

}  // namespace zentrova::history
