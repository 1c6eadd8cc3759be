#pragma once
// The health history of the disks this computer inspected, in one SQLite
// file of the user's data folder. A disk is named by a key its owner makes
// (a hash of its model and serial number); the file keeps the disk's model
// beside it, and never the serial number.
//
// Each method throws HistoryError, with a message naming the file, when the
// file cannot be opened, read or written, is no history file (a corrupt
// one among them) or was made by a newer program. The Windows build keeps
// no history: Open gives nothing there.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "history/disk_reading.h"

namespace zentrova::history {

class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of the file in the data folder.
inline constexpr std::string_view kHistoryFileName = "history.db";

// The schema this program writes; a file of a higher version is left alone.
inline constexpr int kHistorySchemaVersion = 1;

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;
  // Adds one inspection of a disk, after the ones it has.
  virtual void Append(const std::string& diskKey, const std::string& model,
                      const DiskReading& reading) = 0;
  // The disk's inspections, oldest first (in the order they were added).
  virtual std::vector<DiskReading> Readings(const std::string& diskKey) = 0;
};

// Opens the file, creating it when missing. Nothing when this build keeps
// no history.
std::unique_ptr<HistoryStore> OpenHistoryStore(const std::filesystem::path& path);

}  // namespace zentrova::history
