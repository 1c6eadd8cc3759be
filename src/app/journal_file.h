#pragma once
// The capacity verification's journal as a file in the user's data folder:
// each append reaches the disk (fsync, FlushFileBuffers) before it returns,
// and so does the file's creation and removal.

#include <filesystem>

#include "capacity/restore_journal.h"

namespace zentrova::app {

class JournalFile final : public capacity::JournalStore {
 public:
  explicit JournalFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::optional<std::string> Load() override;
  bool Append(std::string_view bytes) override;
  bool Remove() override;
  std::string Where() const override { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The folder Zentrova keeps its own files in: $XDG_DATA_HOME/zentrova (or
// ~/.local/share/zentrova) on Linux, %LOCALAPPDATA%\Zentrova on Windows.
// Empty when the environment names none.
std::filesystem::path DefaultDataFolder();

// The journal of a disk: one file per disk, named by a hash of its model,
// serial number and size.
std::filesystem::path JournalPathFor(const std::filesystem::path& folder,
                                     const platform::DiskIdentity& disk);

}  // namespace zentrova::app
