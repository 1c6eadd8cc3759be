#pragma once
// A drive's health as the history keeps it: the disk it is (model and
// serial number), its readings of this scan, and what got worse since the
// inspection it is compared with (history_access.h). After each full scan
// every disk with readings and a serial number is kept once.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "history/worsening.h"
#include "ui/app_state.h"
#include "ui/services.h"

namespace zentrova::ui {

// Nothing for a drive without health readings or without a serial number.
std::optional<HistoryDisk> HistoryDiskOf(const AppState& state, std::size_t rowIndex);

// The drive's readings, dated `time`; nothing without health readings.
std::optional<history::DiskReading> HistoryReadingOf(const AppState& state, std::size_t rowIndex,
                                                     const std::string& time);

// Keeps every inspected disk's readings (once a disk, however many drive
// letters it has) and notes the inspection each compares with.
void RecordHistory(const Services& s);

struct WorsenedReadings {
  std::string since;  // the time of the inspection compared with
  std::vector<history::Worsening> readings;
};

// What got worse on the drive since its last kept inspection; nothing when
// there was none or nothing got worse.
std::optional<WorsenedReadings> WorsenedOf(const AppState& state, std::size_t rowIndex);

// The report's lines of them: "Since 2026-12-01: reallocated sectors 0 → 8".
std::string WorsenedLines(const WorsenedReadings& worsened);

}  // namespace zentrova::ui
