#pragma once
// The report layout of an ATA or SATA solid-state disk: identity, health
// readings, the controller (from the disk or the web service), TRIM
// support and the partition state.

#include <string>

#include "ui/report_preparation.h"
#include "ui/services.h"

namespace zentrova::ui {

std::string ComposeDiskReport(const Services& s, const ReportInputs& in);

}  // namespace zentrova::ui
