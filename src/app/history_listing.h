#pragma once
// `zentrova --history`: the health history of each inspected disk, as a
// table of text (one line an inspection, one column a reading any of them
// gave) and as the "history" key of --json:
//   [{"letter": "C", "model": "...", "readings": [{"time", "kind",
//     "verdict", and each reading it gave by its key}]}]
// A disk with several drive letters is listed once, under the first.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "history/disk_reading.h"
#include "ui/app_state.h"
#include "ui/history_access.h"

namespace zentrova::app {

struct DiskHistory {
  std::string letter;
  std::string model;
  std::vector<history::DiskReading> readings;
};

std::vector<DiskHistory> InspectedHistories(const ui::AppState& state, ui::HistoryAccess& history);

void PrintHistories(const std::vector<DiskHistory>& disks, std::ostream& out);

nlohmann::json HistoriesJson(const std::vector<DiskHistory>& disks);

// One inspection: "time", "kind", "verdict" and the readings it has.
nlohmann::json ReadingJson(const history::DiskReading& reading);

}  // namespace zentrova::app
