#pragma once
// The S.M.A.R.T. attributes a disk's health is read from, and how their raw
// values read. The IDs and raw formats are the common ones every maker
// keeps (smartmontools' default attribute table); a maker's own meanings of
// other IDs are not guessed at.
//
// Raw formats:
//   count     the six raw bytes as one number
//   count16   the low 16 bits (the reallocation counters; the higher words
//             hold other counts on some disks)
//   hours     the low 32 bits (the high bytes hold minutes or milliseconds
//             on disks that count finer)
//   temperature  byte 0, degrees Celsius (signed); the lowest and highest
//             temperature where the other bytes hold them (TemperatureOf)
//   wear      the normalised value: percent of the rated life left
//   lbas      a count of 512-byte sectors, shown in GB

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ata/smart_attributes.h"

namespace zentrova::ata {

enum class RawFormat { kCount, kCount16, kHours, kTemperature, kWear, kLbas };

struct AttributeMeaning {
  std::uint8_t id;
  std::string_view key;   // the name in the JSON output
  std::string_view name;  // the name in the report
  RawFormat format;
  std::string_view unit;  // of the reading; the temperature's is the report's own
};

inline constexpr AttributeMeaning kAttributeMeanings[] = {
    {5, "reallocatedSectors", "Reallocated sectors", RawFormat::kCount16, "sectors"},
    {9, "powerOnHours", "Power-on hours", RawFormat::kHours, "hours"},
    {12, "powerCycles", "Power cycles", RawFormat::kCount, "times"},
    {177, "wearLevelingPercentLeft", "Wear levelling", RawFormat::kWear, "% life left"},
    {187, "reportedUncorrectable", "Reported uncorrectable", RawFormat::kCount, "errors"},
    {190, "airflowTemperatureCelsius", "Airflow temperature", RawFormat::kTemperature, ""},
    {194, "temperatureCelsius", "Temperature", RawFormat::kTemperature, ""},
    {197, "pendingSectors", "Pending sectors", RawFormat::kCount, "sectors"},
    {198, "offlineUncorrectable", "Offline uncorrectable", RawFormat::kCount, "sectors"},
    {199, "crcErrors", "Interface CRC errors", RawFormat::kCount, "errors"},
    {233, "mediaWearoutPercentLeft", "Media wearout", RawFormat::kWear, "% life left"},
    {241, "hostWritesGB", "Host writes", RawFormat::kLbas, "GB"},
};

const AttributeMeaning* MeaningOf(std::uint8_t id);

struct Temperature {
  int celsius = 0;
  std::optional<int> lowest;
  std::optional<int> highest;
  bool operator==(const Temperature&) const = default;
};

// Byte 0, and the lowest and highest temperature of the first layout of
// the other bytes that holds a plausible pair (lowest <= current <=
// highest, within -40..125 degrees, not both 0):
//   bytes 1 and 2 (lowest, highest; bytes 3 to 5 zero), 2 and 3 (bytes 4
//   and 5 zero), 2 and 4, 4 and 2, 2 and 3 (bytes 4 and 5 a count).
Temperature TemperatureOf(const SmartAttribute& a);

// The reading of an attribute by its format, as a number: temperature in
// degrees, wear in percent, hours, counts; lbas in bytes.
std::int64_t ReadingOf(const SmartAttribute& a, RawFormat format);

// The bytes of a count of 512-byte sectors.
inline constexpr std::uint64_t kLbaBytes = 512;

}  // namespace zentrova::ata
