#pragma once
// The detail report of one drive letter: composed from the drive's row,
// the flash decoding and the web service's answers, shown in the pane with
// its links, and kept as the current report.

#include <string_view>

#include "ui/services.h"

namespace zentrova::ui {

// `action` is "ADD", "REMOVE" or empty.
void ShowDriveReport(const Services& s, std::string_view letter, std::string_view action);

}  // namespace zentrova::ui
