#pragma once
// What a front end shows beside a device list entry's text: the drive's
// kind as an icon (an enclosure when the scan reached the disk through a
// USB bridge) and its health badge, the verdict of its health (health.h)
// or none for a drive that gave no health figures. The entry's text itself
// stays as it is.

#include "ui/drive_kind.h"

namespace zentrova::ui {

enum class HealthBadge { kNone, kGood, kCaution, kBad };

struct ListMarks {
  DriveKind kind = DriveKind::kFlashDisk;
  bool enclosure = false;
  HealthBadge health = HealthBadge::kNone;
  bool operator==(const ListMarks&) const = default;
};

}  // namespace zentrova::ui
