#pragma once
// The SMART / Health Information log page (log 02h, 512 bytes).
//   offset size field
//   0      1    critical warning (bit flags)
//   1      2    composite temperature in kelvin
//   3      1    available spare, percent
//   4      1    available spare threshold, percent
//   5      1    percentage used (may exceed 100)
//   32     16   data units read (thousands of 512-byte units)
//   48     16   data units written
//   64     16   host read commands
//   80     16   host write commands
//   112    16   power cycles
//   128    16   power-on hours
//   144    16   unsafe shutdowns
//   160    16   media and data integrity errors
//   176    16   error log entries
// The 16-byte counters are little-endian 128-bit numbers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zentrova::nvme {

namespace health_log {
inline constexpr std::size_t kBytes = 512;
inline constexpr std::size_t kCriticalWarning = 0;
inline constexpr std::size_t kTemperature = 1;
inline constexpr std::size_t kAvailableSpare = 3;
inline constexpr std::size_t kSpareThreshold = 4;
inline constexpr std::size_t kPercentageUsed = 5;
inline constexpr std::size_t kDataUnitsRead = 32;
inline constexpr std::size_t kDataUnitsWritten = 48;
inline constexpr std::size_t kHostReadCommands = 64;
inline constexpr std::size_t kHostWriteCommands = 80;
inline constexpr std::size_t kPowerCycles = 112;
inline constexpr std::size_t kPowerOnHours = 128;
inline constexpr std::size_t kUnsafeShutdowns = 144;
inline constexpr std::size_t kMediaErrors = 160;
inline constexpr std::size_t kErrorLogEntries = 176;
inline constexpr std::size_t kCounterBytes = 16;
// One data unit is 1000 units of 512 bytes.
inline constexpr std::uint64_t kDataUnitBytes = 512000;
inline constexpr int kKelvinOffset = 273;
}  // namespace health_log

struct HealthLog {
  std::uint8_t criticalWarning = 0;
  std::uint16_t temperatureKelvin = 0;  // 0: not reported
  std::uint8_t availableSpare = 0;
  std::uint8_t spareThreshold = 0;
  std::uint8_t percentageUsed = 0;
  // Counters: a value beyond 64 bits reads as the largest 64-bit number.
  std::uint64_t dataUnitsRead = 0;
  std::uint64_t dataUnitsWritten = 0;
  std::uint64_t hostReadCommands = 0;
  std::uint64_t hostWriteCommands = 0;
  std::uint64_t powerCycles = 0;
  std::uint64_t powerOnHours = 0;
  std::uint64_t unsafeShutdowns = 0;
  std::uint64_t mediaErrors = 0;
  std::uint64_t errorLogEntries = 0;

  // Degrees Celsius, nothing when the drive reports no temperature.
  std::optional<int> TemperatureCelsius() const;
  bool operator==(const HealthLog&) const = default;
};

// Nothing for data shorter than the page.
std::optional<HealthLog> DecodeHealthLog(std::span<const std::uint8_t> data);

// Gigabytes (10^9 bytes) of a count of data units.
double DataUnitsToGb(std::uint64_t units);

}  // namespace zentrova::nvme
