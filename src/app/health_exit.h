#pragma once
// The health bits of `zentrova --health-exit`'s exit status, added to the
// exit code of the run (0, 1 or 2 in bits 0 and 1):
//   bit 3 (8)   a drive's health verdict is Bad
//   bit 4 (16)  a drive's health verdict is Caution
// Only the drives the scan read health figures from count.

#include "ui/app_state.h"

namespace zentrova::app {

inline constexpr int kExitHealthBad = 1 << 3;
inline constexpr int kExitHealthCaution = 1 << 4;

int HealthExitBits(const ui::AppState& state);

}  // namespace zentrova::app
