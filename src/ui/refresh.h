#pragma once
// The device list refresh: brings the drive information table up to date
// with the drives present, fills the list and shows the first drive's
// report.

#include <string>
#include <string_view>

#include "core/drive_table.h"
#include "ui/services.h"

namespace zentrova::ui {

// A full refresh for an empty letter or the action "ADD" (prune, scan,
// group, USB walk, match); otherwise a removal refresh, which only drops
// the rows of the departed device. Both relist and report.
void RefreshDeviceList(const Services& s, std::string_view letter, std::string_view action);

// "[E:\] model_SSD_CDROM [7.5G]" for a row in use.
std::string ListEntry(const core::Row& row, double volumeTotalMb);

}  // namespace zentrova::ui
