/*
 * Compares two inspections measure by measure, in Measure order, and lists those that moved in
 * their worse direction.
 */
#include "history/worsening.h"

namespace zentrova::history {

namespace {

// Equal values are never worse. Reallocated sectors going from 3 to 5 is worse; a spare of 100
// staying at 100 is not.
bool GotWorse(Worse worse, std::int64_t before, std::int64_t now) {
  switch (worse) {
    case Worse::kRising:
      return now > before;
    case Worse::kFalling:
      return now < before;
    case Worse::kNever:
      break;
  }
  return false;
}

}  // namespace

std::vector<Worsening> WorsenedSince(const DiskReading& before, const DiskReading& now) {
  std::vector<Worsening> out;
  for (const MeasureInfo& info : Measures()) {
    const auto was = before[info.measure];
    const auto is = now[info.measure];
    if (was && is && GotWorse(info.worse, *was, *is)) out.push_back({info.measure, *was, *is});
  }
  return out;
}

}  // namespace zentrova::history
