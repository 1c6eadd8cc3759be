#pragma once
// Decoders of the solid-state disk answers: the S.M.A.R.T. data (512
// bytes; 12-byte attribute slots from byte 2: ID, two flag bytes, current,
// worst, six raw bytes, reserved) read at fixed offsets, and the SandForce
// and Marvell chip-model answers. Bytes outside what was given read as 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/drive_table.h"

namespace zentrova::ata {

using Bytes = std::span<const std::uint8_t>;

// One health reading: `count` little-endian bytes from `first`, written
// with `format`.
struct HealthReading {
  core::Field field;
  std::size_t first;
  std::size_t count;
  const char* format;
};

// The layout read when the SATA generation digit is "2".
inline constexpr HealthReading kHealthLayout2[] = {
    {core::Temperature, 155, 2, "%d"},        // slot 12, raw bytes 4 and 5
    {core::PowerCycles, 103, 4, "%d times"},  // slot 8, raw bytes 0 to 3
    {core::PowerOnHours, 79, 4, "%d Hours"},  // slot 6
    {core::BadBlocks, 187, 4, "%d"},          // slot 15
    {core::EraseCount, 199, 4, "%d"},         // slot 16
};

// The layout read when the digit is "3".
inline constexpr HealthReading kHealthLayout3[] = {
    {core::PowerCycles, 43, 4, "%d times"},   // slot 3, raw bytes 0 to 3
    {core::PowerOnHours, 31, 4, "%d Hours"},  // slot 2
    {core::Temperature, 139, 2, "%d"},        // slot 11, raw bytes 0 and 1
    {core::HostReadsGb, 259, 4, "%d GB"},     // slot 21
    {core::HostWritesGb, 247, 4, "%d GB"},    // slot 20
};

// The value of a reading; values of 2147483648 and more saturate at
// 2147483647.
std::int32_t ReadingValue(Bytes smart, std::size_t first, std::size_t count);
std::string ReadingText(Bytes smart, const HealthReading& reading);

// Bytes 156 and 155 as four hex digits: the temperature field before (or
// without) a layout.
std::string TemperatureHex(Bytes smart);

// "SF-" + bytes 16 and 17 as characters + "00" when bytes 16 to 19 are not
// all zero. Like every text of the system the model ends at a zero byte.
std::optional<std::string> SandForceModel(Bytes answer);

// Bytes 0 to 3 read "VanG".
bool IsMarvell(Bytes answer);

}  // namespace zentrova::ata
