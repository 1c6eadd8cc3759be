/*
 * Keeps disk inspections in a history store that is opened only when first needed. After any
 * failure the store is dropped, the problem is warned once, and every later call returns nothing
 * without retrying. Record looks up a disk's latest kept reading once per key before appending, so
 * the baseline stays the one from before this run.
 */
#include "app/history_file.h"

#include "app/journal_file.h"
#include "platform/sim/sha256.h"
#include "platform/utf8_path.h"

namespace zentrova::app {

std::optional<std::filesystem::path> HistoryFolder(const SharedOptions& options,
                                                   const std::optional<std::string>& dataDir) {
  // The checks run in this order, so --no-history overrides even an explicit --data-dir.
  if (options.noHistory) return std::nullopt;
  if (dataDir) return platform::PathOf(*dataDir);
  if (options.machine) return std::nullopt;
  std::filesystem::path folder = DefaultDataFolder();
  if (folder.empty()) return std::nullopt;
  return folder;
}

std::string HistoryFile::KeyOf(const ui::HistoryDisk& disk) {
  // The newline keeps model "AB" with serial "C" apart from model "A" with serial "BC"; the two
  // would otherwise hash the same text.
  const std::string text = disk.model + '\n' + disk.serial;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return platform::sim::Sha256Hex({bytes, text.size()});
}

void HistoryFile::GiveUp(const std::string& problem) {
  failed_ = true;
  store_.reset();
  if (warn_)
    warn_("cannot keep the health history: " + problem + "; the inspection goes on without it");
}

history::HistoryStore* HistoryFile::Store() {
  // Once the store is open, or has failed, or there is no folder, the call returns at once: null
  // in the last two cases, with no retry.
  if (store_ || failed_ || !folder_) return store_.get();
  std::error_code ec;
  std::filesystem::create_directories(*folder_, ec);
  if (ec) {
    GiveUp(folder_->string() + ": " + ec.message());
    return nullptr;
  }
  try {
    store_ = history::OpenHistoryStore(*folder_ / history::kHistoryFileName);
  } catch (const history::HistoryError& e) {
    GiveUp(e.what());
  }
  // A build without a history store keeps none, and says nothing of it.
  if (!store_) failed_ = true;
  return store_.get();
}

std::optional<history::DiskReading> HistoryFile::Record(const ui::HistoryDisk& disk,
                                                        const history::DiskReading& reading) {
  history::HistoryStore* store = Store();
  if (!store) return std::nullopt;
  const std::string key = KeyOf(disk);
  try {
    // The baseline is read from the store only on a disk's first recording in this run, so later
    // recordings compare with the same earlier inspection rather than with ones appended now.
    if (!baselines_.contains(key)) {
      std::vector<history::DiskReading> kept = store->Readings(key);
      baselines_[key] = kept.empty() ? std::nullopt : std::optional(kept.back());
    }
    store->Append(key, disk.model, reading);
  } catch (const history::HistoryError& e) {
    GiveUp(e.what());
    return std::nullopt;
  }
  // Gives the reading kept before this run, or nullopt for a disk that had none.
  return baselines_[key];
}

std::vector<history::DiskReading> HistoryFile::Readings(const ui::HistoryDisk& disk) {
  history::HistoryStore* store = Store();
  if (!store) return {};
  try {
    return store->Readings(KeyOf(disk));
  } catch (const history::HistoryError& e) {
    GiveUp(e.what());
    return {};
  }
}

}  // namespace zentrova::app
