#pragma once
// What the dialog needs from the program to verify a disk's capacity: the
// disks the machine lets it write, the disk a drive letter lies on, and a
// journal for each disk in the user's data folder. The program gives one
// (app/machine_disks.h); a dialog without one offers no verification.
// Used on the refresh worker only.

#include <memory>
#include <optional>
#include <string>

#include "capacity/restore_journal.h"
#include "platform/block_device.h"

namespace zentrova::ui {

struct JournalOpening {
  std::unique_ptr<capacity::JournalStore> journal;  // null: `error` says why
  std::string error;
};

class CapacityAccess {
 public:
  virtual ~CapacityAccess() = default;
  virtual platform::BlockDevices& Disks() = 0;
  // The disk a drive letter lies on, as Disks() names it; nothing when the
  // letter lies on none.
  virtual std::optional<std::string> DiskOf(char letter) = 0;
  // The journal of a disk, its folder made first when missing.
  virtual JournalOpening OpenJournal(const platform::DiskIdentity& disk) = 0;
};

}  // namespace zentrova::ui
