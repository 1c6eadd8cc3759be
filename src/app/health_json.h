#pragma once
// The "health" key of a device in `zentrova --json`: the verdict, its
// reasons and the readings it was made from (ui/health.h); null for a
// drive that gave no readings.
//   ATA disk: the figures of the attributes it gave, by name
//   ("reallocatedSectors", "powerOnHours", "temperatureCelsius" with
//   "temperatureLowestCelsius" and "temperatureHighestCelsius" where the
//   disk keeps them, "hostWritesGB"...), "thresholdsRead", and
//   "attributes": each one that has a name, with its normalised value,
//   worst, threshold and raw value.
//   NVMe drive: the health log's figures.
// "worsened", only when a reading got worse since the last inspection the
// health history kept: {"since": its time, "readings": [{"reading": the
// key of history/disk_reading.h, "before", "now"}]}.

#include <cstddef>
#include <nlohmann/json.hpp>

#include "ui/app_state.h"

namespace zentrova::app {

nlohmann::json HealthJson(const ui::AppState& state, std::size_t index);

}  // namespace zentrova::app
