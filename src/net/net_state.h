#pragma once
// The web service client's part of the process-wide state: the network
// latch, the site address, the texts kept between reports and the
// once-per-process flag of the SSD report.

#include <string>
#include <string_view>

#include "core/version.h"

namespace zentrova::net {

// The program version sent with the service requests.
inline constexpr std::string_view kProgramVersion = core::kVersion;

// The built-in site address. The service is the maker's own; the built-in
// host lies under the reserved name "example" (RFC 6761), so a build that
// was not given a real service with --site sends a device's identity
// nowhere: its requests fail, and the network latch then keeps the program
// offline.
inline constexpr std::string_view kDefaultSiteAddress = "http://www.zentrova.example/en/";
inline constexpr std::string_view kDefaultMakerSite = "http://www.zentrova.example";

// Every time-out of a request, from its start.
inline constexpr int kRequestTimeoutMs = 4000;

struct NetState {
  // The network latch: true at start; false after the first failed request
  // and for the rest of the process.
  bool networkEnabled = true;
  // The connect, send and receive time-out of each request.
  int requestTimeoutMs = kRequestTimeoutMs;
  // "http://" + host + "/en/", host beginning with "www."; the first report
  // rewrites it to the report host for good.
  std::string siteAddress{kDefaultSiteAddress};
  // The maker's web site ("http://" + host, as set), before the tools and
  // page paths of the reports.
  std::string makerSite{kDefaultMakerSite};
  // Rebuilt by every report; the query of the browser report page.
  std::string shortIdentityQuery;
  // The version check's answer once it held "#" ("#" turned into "\r\n").
  std::string versionNotice;
  // Set once the SSD report has been sent (or tried).
  bool ssdReportSent = false;
};

}  // namespace zentrova::net
