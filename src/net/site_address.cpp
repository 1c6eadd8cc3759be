/*
 * Checks a site address given as a setting and turns it into the two addresses NetState keeps: the
 * section address ending in /en/, and the bare origin. ReadSiteSetting stops at the first rule
 * broken, in the order scheme, path, host prefix, host characters, port, and returns a readable
 * reason. ApplySiteSetting then copies an accepted result into the state. RewriteSiteAddress
 * changes the stored address in place, while ReportPageAddress derives the report host from the
 * stored address on each call and leaves it unchanged.
 */
#include "net/site_address.h"

#include <cctype>

#include "core/text.h"

namespace zentrova::net {

namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kSectionPath = "/en/";
constexpr std::string_view kHostPrefix = "www.";
constexpr std::string_view kReportPagePath = "/ByReport.php?";
constexpr unsigned long kMaxPort = 65535;

SiteSettingResult Refused(std::string why) { return {std::nullopt, std::move(why)}; }

bool IsHostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// At most five digits are read, so the value stays far from overflow before the range check.
// "8080" gives 8080 and passes, while "0" and "70000" are refused.
bool IsPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned long port = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    port = port * 10 + static_cast<unsigned long>(c - '0');
  }
  return port >= 1 && port <= kMaxPort;
}

// "http://host:port/en/" -> "host:port".
std::string_view Authority(std::string_view siteAddress) {
  if (siteAddress.starts_with(kScheme)) siteAddress.remove_prefix(kScheme.size());
  return siteAddress.substr(0, siteAddress.find('/'));
}

}  // namespace

SiteSettingResult ReadSiteSetting(std::string_view text) {
  if (!text.starts_with(kScheme)) return Refused("the site address must begin with http://");
  std::string_view rest = text.substr(kScheme.size());
  const std::size_t pathStart = rest.find('/');
  const std::string_view authority = rest.substr(0, pathStart);
  const std::string_view path =
      pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
  // Only an empty path, "/", "/en" and "/en/" pass, and all four end up as "/en/" because the
  // result is rebuilt from the authority alone.
  if (!path.empty() && path != "/" && path != "/en" && path != kSectionPath) {
    return Refused("the site address takes no path other than /en/ (got " + std::string(path) +
                   ")");
  }

  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (!host.starts_with(kHostPrefix) || host.size() == kHostPrefix.size()) {
    return Refused("the host of the site address must begin with www. (got " + std::string(host) +
                   ")");
  }
  for (char c : host) {
    if (!IsHostCharacter(c)) {
      return Refused("the host of the site address holds a character that no host name has");
    }
  }
  if (colon != std::string_view::npos && !IsPort(authority.substr(colon + 1))) {
    return Refused("the port of the site address must be a number from 1 to 65535");
  }

  const std::string origin = std::string(kScheme) + std::string(authority);
  return {SiteSetting{origin + std::string(kSectionPath), origin}, {}};
}

void ApplySiteSetting(NetState& state, const SiteSetting& setting) {
  state.siteAddress = setting.siteAddress;
  state.makerSite = setting.makerSite;
}

void RewriteSiteAddress(NetState& state) {
  state.siteAddress = core::ReplaceAll(state.siteAddress, "www", "zentrova");
}

std::string ReportPageAddress(const NetState& state) {
  const std::string reportHost = core::ReplaceAll(Authority(state.siteAddress), "www", "zentrova");
  return std::string(kScheme) + reportHost + std::string(kReportPagePath) +
         state.shortIdentityQuery;
}

}  // namespace zentrova::net
