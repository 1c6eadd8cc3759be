/*
 * Masks passwords in a copy of the text in two passes: first the user:password of each URL's
 * authority, then every password= setting in any letter case, each pass editing the copy in place
 * and searching on past the spot it rewrote.
 */
#include "service/stores/without_password.h"

#include <algorithm>
#include <cctype>

namespace zentrova::service {

namespace {

constexpr std::string_view kPasswordShown = "****";
constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kPasswordKey = "password=";

// user:password@ in the authority of every URL of the text.
void HideUserPasswords(std::string& text) {
  for (std::size_t scheme = text.find(kSchemeEnd); scheme != std::string::npos;
       scheme = text.find(kSchemeEnd, scheme + kSchemeEnd.size())) {
    const std::size_t start = scheme + kSchemeEnd.size();
    const std::size_t end = std::min(text.find_first_of("/?#\" ", start), text.size());
    const std::size_t at = text.rfind('@', end);
    const std::size_t colon = text.find(':', start);
    // The @ must lie inside this authority and the first colon before it, so a colon that is only
    // in a host:port after the @ leaves the URL as it is.
    if (at != std::string::npos && at >= start && colon < at) {
      text.replace(colon + 1, at - colon - 1, kPasswordShown);
    }
  }
}

// password=... in a query string or in key=value settings, any case.
void HidePasswordSettings(std::string& text) {
  // The lowered copy finds the key in any case; both strings get the same replacement, so their
  // positions stay aligned for the next search.
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t at = lower.find(kPasswordKey); at != std::string::npos;
       at = lower.find(kPasswordKey, at + kPasswordKey.size())) {
    const std::size_t value = at + kPasswordKey.size();
    const std::size_t end = std::min(text.find_first_of("&\" ", value), text.size());
    text.replace(value, end - value, kPasswordShown);
    lower.replace(value, end - value, kPasswordShown);
  }
}

}  // namespace

std::string WithoutPassword(std::string_view text) {
  std::string shown(text);
  HideUserPasswords(shown);
  HidePasswordSettings(shown);
  return shown;
}

}  // namespace zentrova::service
