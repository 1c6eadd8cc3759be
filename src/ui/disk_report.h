#pragma once
// The report layout of an identified ATA or SATA disk: identity, TRIM
// support and the partition state; for a solid-state disk also the health
// readings and the controller (from the disk or the web service). A disk
// behind a USB bridge names its bridge.

#include <string>

#include "ui/report_preparation.h"
#include "ui/services.h"

namespace zentrova::ui {

std::string ComposeDiskReport(const Services& s, const ReportInputs& in);

}  // namespace zentrova::ui
