#pragma once
// The browser report page of one device, /ByReport.php?V=..&P=..&DV=..
// &SN=..&PM=..&MP=..&VR=..: its identity as the query gives it, the
// controllers and flash IDs observed for its VID/PID with counts and a bar
// chart of the controller shares (SVG drawn here), a warning when devices
// of its VID/PID were found to hold less than they claim, and the tool links.
// Nothing stored of one device is shown. Every value is escaped.

#include <string>
#include <string_view>
#include <vector>

#include "service/knowledge.h"
#include "service/observation_store.h"
#include "service/query.h"

namespace zentrova::service {

struct ReportPageData {
  ReportPageQuery query;
  std::vector<ControllerCount> controllers;
  std::vector<FlashIdCount> flashIds;
  CapacityVerdictCount verdicts;
  bool observationsKept = false;  // false in the in-process service
};

std::string RenderReportPage(const Knowledge& knowledge, const ReportPageData& data,
                             std::string_view origin);

// The bar chart of the controller shares.
std::string ControllerChart(const std::vector<ControllerCount>& controllers);

}  // namespace zentrova::service
