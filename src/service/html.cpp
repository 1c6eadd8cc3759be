/*
 * Builds the service's HTML: an escaper for text, a converter for GBK device texts, and the fixed
 * page frame with shared CSS and navigation, into which each page's already-escaped body is
 * placed.
 */
#include "service/html.h"

#include "service/gbk_decode.h"

namespace zentrova::service {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Quotes are escaped too, so the output may stand inside attribute values quoted either way; all
  // other bytes, UTF-8 ones included, pass unchanged.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Decoding comes first so that escaping acts on UTF-8, whose multibyte sequences hold no bytes
// below 0x80; only real ASCII signs are replaced.
std::string DeviceText(std::string_view bytes) { return EscapeHtml(GbkToUtf8(bytes)); }

std::string Page(std::string_view title, std::string_view body) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>";
  page += EscapeHtml(title);
  page +=
      "</title><style>"
      "body{font-family:system-ui,sans-serif;max-width:46rem;margin:0 auto;padding:1rem;"
      "line-height:1.45;color:#1b1b1b;background:#fafafa}"
      "h1{font-size:1.4rem}h2{font-size:1.1rem;margin-top:1.6rem}"
      "table{border-collapse:collapse;width:100%}"
      "td,th{text-align:left;padding:.3rem .5rem;border-bottom:1px solid #ddd;"
      "overflow-wrap:anywhere}"
      ".check{padding:.6rem;border-left:4px solid #888;background:#fff}"
      ".fake{border-color:#c62828}.ok{border-color:#2e7d32}"
      "svg{max-width:100%;height:auto}nav a{margin-right:1rem}"
      "</style></head><body><nav><a href=\"/\">Zentrova</a><a href=\"/tools/mass/\">Tools</a>"
      "<a href=\"/ssd/\">SSD</a><a href=\"/forum-31-1.html\">Forum</a></nav>\n<main>";
  // The body goes in as given; callers must escape any text in it.
  page += body;
  page += "</main></body></html>\n";
  return page;
}

}  // namespace zentrova::service
