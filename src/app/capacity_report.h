#pragma once
// A capacity verification as the command line's `--json` gives it: the
// `capacityVerification` object (its text form is capacity_text.h).

#include <nlohmann/json.hpp>

#include "capacity/capacity_text.h"

namespace zentrova::app {

nlohmann::json CapacityJson(const capacity::CapacityRun& run);

}  // namespace zentrova::app
