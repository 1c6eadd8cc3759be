#pragma once
// The report layout of a USB flash disk: the controller block (from the
// probes, or from the web service when the probes named no model) and the
// thirteen lines around it.

#include <string>

#include "ui/report_preparation.h"
#include "ui/services.h"

namespace zentrova::ui {

// The first row (in index order) whose flash ID is `flashId` and that
// holds a flash vendor line: that line, or empty.
std::string LookupFlashVendorLine(const core::DriveTable& table, const std::string& flashId);

std::string ComposeUsbReport(const Services& s, const ReportInputs& in);

}  // namespace zentrova::ui
