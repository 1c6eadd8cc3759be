#pragma once
// The readings that got worse from one inspection of a disk to the next: a
// count of bad sectors or errors that rose, a spare that fell. Readings
// that only one of the two has are not compared.

#include <cstdint>
#include <vector>

#include "history/disk_reading.h"

namespace zentrova::history {

struct Worsening {
  Measure measure;
  std::int64_t before = 0;
  std::int64_t now = 0;
  bool operator==(const Worsening&) const = default;
};

// In Measure order.
std::vector<Worsening> WorsenedSince(const DiskReading& before, const DiskReading& now);

}  // namespace zentrova::history
