#pragma once
// The health badge of a device list entry: the verdict of the drive's
// health (health.h), or none for a drive that gave no health figures. A
// front end shows it beside the entry's text (a coloured mark); the text
// itself stays as it is.

namespace zentrova::ui {

enum class HealthBadge { kNone, kGood, kCaution, kBad };

}  // namespace zentrova::ui
