/*
 * Sends every service request through one path: it fetches the answer, then writes a debug line of
 * the request kind's prefix, the address, a middle text and the answer. The version check, the
 * once-only SSD report and the capacity report sit on top of this path. They read and update the
 * shared NetState: the network latch, the site address, the version notice and the SSD-sent flag.
 */
#include "net/service_requests.h"

#include <string_view>

#include "core/status_log.h"
#include "core/text.h"
#include "net/fetch.h"
#include "net/query_texts.h"
#include "net/site_address.h"

namespace zentrova::net {

namespace {

struct DebugLine {
  std::string_view prefix;
  std::string_view middle;
  std::string_view end;
};

constexpr std::string_view kReturn = " ,return:";
constexpr std::string_view kReturnLine = ",return:\r\n";
constexpr std::string_view kLineEnd = "\r\n";

// The SSD query, SSD report and capacity report end their middle text with a line break, so their
// answer starts on its own line in the log.
DebugLine DebugLineOf(ServiceRequest request) {
  switch (request) {
    case ServiceRequest::kIdentity:
      return {"ChipModel is empty,get network info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashCaseB:
      return {"ChipModel is empty,but chip has been set,get network info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashCaseA:
      return {"Chip and ChipModel has been set,get FC info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashAlcorMp:
      return {"AlcorMP FC has been set,get FC info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashMicov:
      return {"Micov FC has been set,get FC info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashSkymedi:
      return {"Skymedi FC has been set,get FC info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashICreate:
      return {"iCreate FC has been set,get FC info:", kReturn, kLineEnd};
    case ServiceRequest::kFlashSss:
      return {"SSS FC has been set,get FC info:", kReturn, kLineEnd};
    case ServiceRequest::kVersionCheck:
      return {"Check version:", kReturn, kLineEnd};
    case ServiceRequest::kSsdQuery:
      return {"GET SSD info from network:", kReturnLine, kLineEnd};
    case ServiceRequest::kSsdReport:
      return {"Report SSD info:", kReturnLine, kLineEnd};
    case ServiceRequest::kCapacityReport:
      return {"Report capacity verification:", kReturnLine, kLineEnd};
  }
  // A value outside the enumeration gets empty parts, which leaves only the address and the answer
  // in the line.
  return {};
}

constexpr std::string_view kCheckVersionMessage = "Check the latest version";

}  // namespace

std::string SendServiceRequest(const ServiceLink& link, ServiceRequest request,
                               const std::string& address) {
  // The fetch comes first, so the logged line holds the same answer or error text that is
  // returned.
  std::string answer = FetchUrlText(link.net, link.web, address, link.core.diagnostics);
  const DebugLine line = DebugLineOf(request);
  link.core.DebugLog(std::string(line.prefix) + address + std::string(line.middle) + answer +
                     std::string(line.end));
  return answer;
}

void CheckVersion(const ServiceLink& link, platform::SystemInfo& clock) {
  RewriteSiteAddress(link.net);
  const std::string address = VersionCheckAddress(link.net.siteAddress);
  // The site address is rewritten even when the check is skipped. A kept notice ends the checks.
  // An answer without "#" keeps nothing, so the next report asks again.
  if (!link.net.versionNotice.empty()) return;
  core::PostStatusMessage(link.core.statusLog, clock, kCheckVersionMessage);
  const std::string answer = SendServiceRequest(link, ServiceRequest::kVersionCheck, address);
  if (core::Contains(answer, "#")) link.net.versionNotice = core::ReplaceAll(answer, "#", "\r\n");
}

void SendSsdReportOnce(const ServiceLink& link, const core::Row& row,
                       const std::string& ssdReportAddress) {
  // No request is sent without a controller vendor. Once a report is sent, failed or not, the flag
  // stops every later call.
  if (row[core::ControllerVendor].empty() || link.net.ssdReportSent) return;
  SendServiceRequest(link, ServiceRequest::kSsdReport, ssdReportAddress);
  link.net.ssdReportSent = true;
}

bool SendCapacityReport(const ServiceLink& link, const core::Row& row, const CapacityFacts& facts) {
  if (!link.net.networkEnabled) return false;
  RewriteSiteAddress(link.net);
  SendServiceRequest(link, ServiceRequest::kCapacityReport,
                     CapacityReportAddress(row, link.net.siteAddress, facts));
  // A failed request closes the network latch.
  return link.net.networkEnabled;
}

}  // namespace zentrova::net
