#pragma once
// The disks' health history of the program: history.db in the data folder
// (history/history_store.h), each disk under the SHA-256 of its model and
// serial number. The file is opened at the first inspection it keeps; one
// that cannot be made, read or written (or is corrupt) is said once
// through `warn` and the inspections go on without a history.
//
// Where it is (HistoryFolder): --data-dir, else the data folder of the
// user. A machine file's inspections are kept only with --data-dir, so
// that a replay never writes into the user's own history; --no-history
// keeps none at all.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/startup.h"
#include "history/history_store.h"
#include "ui/history_access.h"

namespace zentrova::app {

// The folder of the history for these options; nothing when no history is
// kept.
std::optional<std::filesystem::path> HistoryFolder(const SharedOptions& options,
                                                   const std::optional<std::string>& dataDir);

class HistoryFile final : public ui::HistoryAccess {
 public:
  using Warn = std::function<void(const std::string&)>;
  // `folder`: nothing keeps no history.
  HistoryFile(std::optional<std::filesystem::path> folder, Warn warn)
      : folder_(std::move(folder)), warn_(std::move(warn)) {}

  std::optional<history::DiskReading> Record(const ui::HistoryDisk& disk,
                                             const history::DiskReading& reading) override;
  std::vector<history::DiskReading> Readings(const ui::HistoryDisk& disk) override;

  // The key a disk is kept under: lower-case hex.
  static std::string KeyOf(const ui::HistoryDisk& disk);

 private:
  history::HistoryStore* Store();
  void GiveUp(const std::string& problem);

  std::optional<std::filesystem::path> folder_;
  Warn warn_;
  std::unique_ptr<history::HistoryStore> store_;
  bool failed_ = false;
  // The inspection each disk compares with, once looked up.
  std::map<std::string, std::optional<history::DiskReading>> baselines_;
};

}  // namespace zentrova::app
