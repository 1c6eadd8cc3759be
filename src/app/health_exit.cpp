/*
 * Sets the health bits of the exit status by walking drive letters A to Z. Rows not in use and
 * drives with no health figures are skipped, and one bit is OR-ed in for each verdict found.
 */
#include "app/health_exit.h"

#include "ui/health.h"

namespace zentrova::app {

int HealthExitBits(const ui::AppState& state) {
  int bits = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    if (!core::DriveTable::InUse(state.core.table.row(index))) continue;
    const auto health = ui::HealthOf(state, index);
    if (!health) continue;
    // Bits build up across drives: one Bad disk and one Caution disk together give 8 | 16 = 24.
    if (health->assessment.verdict == ui::Verdict::kBad) bits |= kExitHealthBad;
    if (health->assessment.verdict == ui::Verdict::kCaution) bits |= kExitHealthCaution;
  }
  return bits;
}

}  // namespace zentrova::app
