#pragma once
// The human-readable output of `zentrova`.

#include <ostream>
#include <string>

#include "core/drive_table.h"

namespace zentrova::app {

// Every row in use: the drive letter, then each non-empty field by name.
void PrintTable(const core::DriveTable& table, std::ostream& out);
void PrintStatusLog(const std::string& log, std::ostream& out);

}  // namespace zentrova::app
