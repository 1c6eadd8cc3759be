/*
 * Looks up the meaning of an attribute and turns raw bytes into readings. TemperatureOf tries the
 * min/max layouts in table order and keeps the first plausible pair. ReadingOf masks or scales the
 * 48-bit raw value according to the format.
 */
#include "ata/attribute_meanings.h"

#include <cstddef>

namespace zentrova::ata {

namespace {

constexpr int kLowestPlausible = -40;
constexpr int kHighestPlausible = 125;
constexpr std::int64_t kLow16 = 0xFFFF;
constexpr std::int64_t kLow32 = 0xFFFFFFFF;

// Bytes are read as two's complement, so 0xF6 gives -10 degrees.
int Signed(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }

// Where a disk keeps its lowest and highest temperature, and the bytes that
// must be zero for the layout to count.
struct MinMaxLayout {
  std::size_t lowest;
  std::size_t highest;
  // zeroFrom 6 checks no byte when the raw value holds six bytes.
  std::size_t zeroFrom;  // bytes zeroFrom..5 are zero; 6: none
};

constexpr MinMaxLayout kMinMaxLayouts[] = {
    {1, 2, 3}, {2, 3, 4}, {2, 4, 6}, {4, 2, 6}, {2, 3, 6},
};

// A pair of zeros is rejected even when the current temperature is 0, because unused bytes read as
// zero.
bool Plausible(int lowest, int current, int highest) {
  return !(lowest == 0 && highest == 0) && kLowestPlausible <= lowest && lowest <= current &&
         current <= highest && highest <= kHighestPlausible;
}

bool ZeroFrom(const SmartAttribute& a, std::size_t from) {
  for (std::size_t i = from; i < a.raw.size(); ++i) {
    if (a.raw[i] != 0) return false;
  }
  return true;
}

}  // namespace

const AttributeMeaning* MeaningOf(std::uint8_t id) {
  for (const AttributeMeaning& m : kAttributeMeanings) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

Temperature TemperatureOf(const SmartAttribute& a) {
  Temperature t{.celsius = Signed(a.raw[0])};
  // For example, raw bytes {35, 20, 45, 0, 0, 0}: the first layout reads 20 and 45, bytes 3 to 5
  // are zero, and 20 <= 35 <= 45, so lowest 20 and highest 45 are kept.
  for (const MinMaxLayout& layout : kMinMaxLayouts) {
    const int lowest = Signed(a.raw[layout.lowest]);
    const int highest = Signed(a.raw[layout.highest]);
    if (ZeroFrom(a, layout.zeroFrom) && Plausible(lowest, t.celsius, highest)) {
      t.lowest = lowest;
      t.highest = highest;
      break;
    }
  }
  return t;
}

std::int64_t ReadingOf(const SmartAttribute& a, RawFormat format) {
  const auto raw = static_cast<std::int64_t>(a.Raw48());
  switch (format) {
    case RawFormat::kCount16:
      return raw & kLow16;
    case RawFormat::kHours:
      return raw & kLow32;
    case RawFormat::kTemperature:
      return TemperatureOf(a).celsius;
    case RawFormat::kWear:
      // Wear is the normalised value, not the raw bytes.
      return a.value;
    case RawFormat::kLbas:
      // A raw count of 1000 sectors gives 512000 bytes.
      return raw * static_cast<std::int64_t>(kLbaBytes);
    case RawFormat::kCount:
      break;
  }
  return raw;
}

}  // namespace zentrova::ata
