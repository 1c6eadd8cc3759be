#pragma once
// The "History(C:)" label: shown with the report of a disk whose history
// holds two inspections or more; its click shows their plot
// (history_plot.h).

#include <string_view>

#include "ui/services.h"

namespace zentrova::ui {

void SetHistoryLabel(const Services& s, std::string_view letter);

void ShowHistoryOfCurrentDrive(const Services& s);

}  // namespace zentrova::ui
