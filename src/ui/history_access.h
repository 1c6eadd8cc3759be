#pragma once
// What the dialog needs from the program to keep the disks' health
// history: a place for each inspection and the inspections kept. The
// program gives one (app/history_file.h); a dialog without one keeps no
// history. Used on the refresh worker only.

#include <optional>
#include <string>
#include <vector>

#include "history/disk_reading.h"

namespace zentrova::ui {

// A disk as the history knows it.
struct HistoryDisk {
  std::string model;
  std::string serial;
  bool operator==(const HistoryDisk&) const = default;
};

class HistoryAccess {
 public:
  virtual ~HistoryAccess() = default;
  // Keeps one inspection of the disk, and gives the inspection it is
  // compared with: the last one kept before this program first kept one of
  // the disk (so every report of this run compares with the same one).
  virtual std::optional<history::DiskReading> Record(const HistoryDisk& disk,
                                                     const history::DiskReading& reading) = 0;
  // The disk's inspections, oldest first; none when the history cannot be
  // read.
  virtual std::vector<history::DiskReading> Readings(const HistoryDisk& disk) = 0;
};

}  // namespace zentrova::ui
