#pragma once
// Completes the rows with the USB version and maximum power of the USB
// device records that belong to them.

#include <string>
#include <vector>

#include "core/drive_table.h"

namespace zentrova::ui {

// A record belongs to a row when it holds "mA" (not at its start) and the
// row's serial number, or failing that the row's PID in upper case,
// occurs in it after its first character. A later record that belongs to
// the row overwrites what an earlier one wrote.
void MatchUsbRecords(core::DriveTable& table, const std::vector<std::string>& records);

}  // namespace zentrova::ui
