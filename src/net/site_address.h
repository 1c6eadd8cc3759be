#pragma once
// The site address of the maker's web service: a setting, checked when it
// is given, rewritten once by the first report to name the report host.

#include <optional>
#include <string>
#include <string_view>

#include "net/net_state.h"

namespace zentrova::net {

struct SiteSetting {
  std::string siteAddress;  // "http://" + host + "/en/"
  std::string makerSite;    // "http://" + host
};

struct SiteSettingResult {
  std::optional<SiteSetting> setting;
  std::string error;  // why the text was refused
};

// Reads an address given as a setting: "http://" + host, optionally
// ":" + port, optionally followed by "/" or "/en/". The host must begin
// with "www." and consist of letters, digits, '-' and '.'. For example
// "http://www.test.localhost:8080/" gives the site address
// "http://www.test.localhost:8080/en/".
SiteSettingResult ReadSiteSetting(std::string_view text);

void ApplySiteSetting(NetState& state, const SiteSetting& setting);

// Every "www" of the site address replaced by "zentrova", once and for
// good: later calls find nothing to replace.
void RewriteSiteAddress(NetState& state);

// The browser report page: "http://" + report host + "/ByReport.php?" +
// the short identity query.
std::string ReportPageAddress(const NetState& state);

}  // namespace zentrova::net
