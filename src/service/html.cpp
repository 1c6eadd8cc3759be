#include "service/html.h"

#include <iconv.h>

#include <cerrno>

namespace zentrova::service {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One iconv conversion over the whole text, each undecodable byte replaced.
std::string GbkToUtf8(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::string ascii;
    for (char c : bytes)
      ascii += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(kReplacement);
    return ascii;
  }
  std::string out;
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += kReplacement;
      ++inPtr;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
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
  page += body;
  page += "</main></body></html>\n";
  return page;
}

}  // namespace zentrova::service
