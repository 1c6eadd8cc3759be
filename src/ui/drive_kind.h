#pragma once
// What the scan took a drive for, as the report it chose says: the kind
// the device list shows as an icon and `--json` names ("kind").

#include <cstddef>
#include <string_view>

namespace zentrova::ui {

struct AppState;

enum class DriveKind { kNvme, kOptical, kHardDisk, kSsd, kDisk, kFlashDisk };

// An NVMe drive (on PCI Express or behind a USB bridge); a CD or DVD
// drive; an ATA disk that answered IDENTIFY DEVICE, rotating or not; a
// disk on another bus the scan does not inspect; a USB drive with no disk
// found behind it.
DriveKind KindOfDrive(const AppState& state, std::size_t index);

// "nvme", "optical", "hard-disk", "ssd", "disk", "flash-disk".
std::string_view KindName(DriveKind kind);

// A disk the scan reached through a USB bridge (an enclosure).
bool IsInEnclosure(const AppState& state, std::size_t index);

}  // namespace zentrova::ui
