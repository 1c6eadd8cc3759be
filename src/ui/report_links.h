#pragma once
// The links of a report: the keywords that become links, what a click on a
// link opens, and the addresses the pane detects on its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/view.h"

namespace zentrova::ui {

// The first occurrence of each keyword in `pane`, in keyword order. In the
// USB layout (the report holds "Max power") the ATA feature keywords are
// not linked.
std::vector<LinkRange> MarkReportLinks(std::string_view pane, std::string_view report);

// Web addresses in a text as the pane's automatic detection finds them:
// runs that begin with "http://", "https://" or "www." and end before a
// blank, a line break or a control character.
std::vector<LinkRange> FindAddressRanges(std::string_view text);

// What a click on a link of the pane opens: the text itself when it holds
// "http:" or "www", else the address of its keyword (empty for any other
// text). `makerSite` is "http://" + the maker's web host.
std::string LinkAddress(std::string_view linkText, std::string_view makerSite);

// The form of an address that may be handed to the system's opener: only
// http, https and mailto addresses (a "www." address gets "http://"), with
// blanks, control characters and bytes above 0x7E percent-encoded. Any
// other text gives nothing: a text from a device or a service answer must
// never name a program or a file.
std::optional<std::string> SafeAddress(std::string_view address);

}  // namespace zentrova::ui
