#pragma once
// The pieces of the service's pages: escaping, the device texts shown as
// UTF-8, and the page frame (plain HTML and CSS, readable on a phone).

#include <string>
#include <string_view>

namespace zentrova::service {

// & < > " ' as entities.
std::string EscapeHtml(std::string_view text);

// A device text (GBK, the system code page of the client) as UTF-8, then
// escaped; bytes that are not GBK become U+FFFD.
std::string DeviceText(std::string_view bytes);

// A whole page: title and body (body already escaped HTML).
std::string Page(std::string_view title, std::string_view body);

}  // namespace zentrova::service
