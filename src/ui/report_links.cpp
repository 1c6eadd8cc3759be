/*
 * Finds where the links of a report go and what a click opens. MarkReportLinks marks the first
 * occurrence of each keyword in the pane text. LinkAddress maps a clicked keyword to a page of the
 * maker site through a second table, so keyword texts must match exactly in both tables.
 * FindAddressRanges finds the web addresses in a text, and SafeAddress restricts and escapes any
 * address before it is opened.
 */
#include "ui/report_links.h"

#include <array>

#include "core/text.h"
#include "platform/ascii_case.h"

namespace zentrova::ui {

namespace {

// Two GBK words for sector alignment.
constexpr std::string_view kAlignWordA = "\xB6\xD4\xC6\xEB\xC9\xC8\xC7\xF8";
constexpr std::string_view kAlignWordB = "\xC9\xC8\xC7\xF8\xB6\xD4\xC6\xEB";

struct Keyword {
  std::string_view text;
  bool ataFeature;  // not linked in the USB layout
};

constexpr std::array<Keyword, 10> kKeywords = {{
    {kAlignWordA, false},
    {kAlignWordB, false},
    {"S.M.A.R.T", true},
    {"TRIM", true},
    {"NCQ", true},
    {"APM", true},
    {"AAM", true},
    {"update now", false},
    {"48bit LBA", false},
    {"Help?", false},
}};

struct KeywordPage {
  std::string_view text;
  std::string_view path;
};

constexpr std::string_view kAlignPage = "/t/4k%E5%AF%B9%E9%BD%90/";

constexpr std::array<KeywordPage, 10> kKeywordPages = {{
    {kAlignWordB, kAlignPage},
    {kAlignWordA, kAlignPage},
    {"Help?", "/technology/mass/AlcorMP_AU_FC_SC.html"},
    {"S.M.A.R.T", "/t/SMART/"},
    {"TRIM", "/t/trim/"},
    {"NCQ", "/t/ncq/"},
    {"APM", "/t/apm/"},
    {"AAM", "/t/aam/"},
    {"48bit LBA", "/t/48%E4%BD%8D%E5%AF%BB%E5%9D%80/"},
    {"update now", "/zentrova_en.exe"},
}};

bool EndsAddress(unsigned char c) { return c <= 0x20 || c == 0x7F; }

}  // namespace

std::vector<LinkRange> MarkReportLinks(std::string_view pane, std::string_view report) {
  // The report text decides the layout, while the link positions come from the pane text.
  const bool usbLayout = core::Contains(report, "Max power");
  std::vector<LinkRange> links;
  for (const Keyword& keyword : kKeywords) {
    if (usbLayout && keyword.ataFeature) continue;
    // Only the first occurrence is linked, and the ranges follow keyword order rather than
    // position.
    const std::size_t at = pane.find(keyword.text);
    if (at != std::string_view::npos) links.push_back({at, keyword.text.size()});
  }
  return links;
}

std::vector<LinkRange> FindAddressRanges(std::string_view text) {
  std::vector<LinkRange> ranges;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const bool starts = platform::StartsWithIgnoringAsciiCase(rest, "http://") ||
                        platform::StartsWithIgnoringAsciiCase(rest, "https://") ||
                        platform::StartsWithIgnoringAsciiCase(rest, "www.");
    if (!starts) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !EndsAddress(static_cast<unsigned char>(text[end]))) ++end;
    ranges.push_back({i, end - i});
    i = end;
  }
  return ranges;
}

std::string LinkAddress(std::string_view linkText, std::string_view makerSite) {
  // A text holding "http:" or "www" anywhere is returned unchanged.
  if (core::Contains(linkText, "http:") || core::Contains(linkText, "www")) {
    return std::string(linkText);
  }
  for (const KeywordPage& page : kKeywordPages) {
    if (linkText == page.text) return std::string(makerSite) + std::string(page.path);
  }
  return {};
}

std::optional<std::string> SafeAddress(std::string_view address) {
  std::string full(address);
  if (platform::StartsWithIgnoringAsciiCase(address, "www.")) full = "http://" + full;
  const bool allowed = platform::StartsWithIgnoringAsciiCase(full, "http://") ||
                       platform::StartsWithIgnoringAsciiCase(full, "https://") ||
                       platform::StartsWithIgnoringAsciiCase(full, "mailto:");
  if (!allowed) return std::nullopt;
  std::string out;
  for (unsigned char c : full) {
    // Bytes up to the blank and from 0x7F up become %XX: a blank gives "%20" and 0xE9 gives "%E9".
    // Existing "%" signs are left as they are.
    if (c <= 0x20 || c >= 0x7F) {
      out += core::Format("%%%02X", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace zentrova::ui
