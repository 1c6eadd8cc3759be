// Which readings count as worse from one inspection to the next.

#include "history/worsening.h"

#include <gtest/gtest.h>

namespace zentrova::history {
namespace {

// Builds a reading with only the listed measures set; every other measure stays unset.
DiskReading With(std::initializer_list<std::pair<Measure, std::int64_t>> values) {
  DiskReading r;
  for (const auto& [m, v] : values) r.Set(m, v);
  return r;
}

// Available spare counts as worse when it falls, and the error and sector counts count as worse
// when they rise. Equal values give nothing, and so does a measure present in only one of the two
// readings. Wear, hours, temperature and data written never count, even when they rise.
TEST(Worsening, EachReadingByTheWayItWorsens) {
  struct Case {
    const char* what;
    DiskReading before;
    DiskReading now;
    std::vector<Worsening> worse;
  };
  // Each expected worsening is listed as the measure, its earlier value and its current value. In
  // the second case, spare is expected before media errors even though the readings list it last,
  // so the order checked is WorsenedSince's own.
  const Case cases[] = {
      {"a new reallocated sector",
       With({{Measure::kReallocatedSectors, 0}}),
       With({{Measure::kReallocatedSectors, 8}}),
       {{Measure::kReallocatedSectors, 0, 8}}},
      {"pending sectors rising, media errors rising, spare falling, at once",
       With({{Measure::kPendingSectors, 1},
             {Measure::kMediaErrors, 0},
             {Measure::kAvailableSpare, 100}}),
       With({{Measure::kPendingSectors, 3},
             {Measure::kMediaErrors, 2},
             {Measure::kAvailableSpare, 90}}),
       {{Measure::kPendingSectors, 1, 3},
        {Measure::kAvailableSpare, 100, 90},
        {Measure::kMediaErrors, 0, 2}}},
      {"uncorrectable and CRC errors rising",
       With({{Measure::kUncorrectableSectors, 0}, {Measure::kCrcErrors, 5}}),
       With({{Measure::kUncorrectableSectors, 1}, {Measure::kCrcErrors, 6}}),
       {{Measure::kUncorrectableSectors, 0, 1}, {Measure::kCrcErrors, 5, 6}}},
      {"better or the same is not worse",
       With({{Measure::kPendingSectors, 3},
             {Measure::kAvailableSpare, 90},
             {Measure::kReallocatedSectors, 8}}),
       With({{Measure::kPendingSectors, 0},
             {Measure::kAvailableSpare, 100},
             {Measure::kReallocatedSectors, 8}}),
       {}},
      {"wear, hours, heat and writes grow with use",
       With({{Measure::kPercentageUsed, 1},
             {Measure::kPowerOnHours, 10},
             {Measure::kTemperature, 30},
             {Measure::kDataWritten, 1}}),
       With({{Measure::kPercentageUsed, 5},
             {Measure::kPowerOnHours, 99},
             {Measure::kTemperature, 60},
             {Measure::kDataWritten, 9}}),
       {}},
      {"a reading only one inspection gave",
       With({{Measure::kMediaErrors, 0}}),
       With({{Measure::kReallocatedSectors, 4}}),
       {}},
  };
  // The whole vectors are compared, so an extra, missing or reordered worsening fails the case.
  for (const Case& c : cases) EXPECT_EQ(WorsenedSince(c.before, c.now), c.worse) << c.what;
}

}  // namespace
}  // namespace zentrova::history
