/*
 * Serves the service's static pages for a request target. It strips the query, decodes the path,
 * and tries in order the home page, the tools pages built from the tool families, the SSD
 * controller list, the download page at the path from the version file, the feedback page and the
 * fixed help pages. Every page goes through Found, which adds an escaped heading and wraps it in
 * the shared frame; anything unmatched gets a not-found page with found false. Texts from the data
 * files are escaped before they enter a page.
 */
#include "service/pages.h"

#include <array>

#include "service/html.h"
#include "service/query.h"

namespace zentrova::service {

namespace {

// Both the index path and the prefix that every family page shares; it ends with a slash, so
// "/tools/mass" does not match.
constexpr std::string_view kToolsPrefix = "/tools/mass/";

struct HelpPage {
  // Compared with the path after decoding, so entries hold the decoded bytes rather than percent
  // escapes.
  std::string_view path;  // decoded
  std::string_view title;
  std::string_view text;
};

// The help pages behind the keywords of the reports.
constexpr std::array<HelpPage, 9> kHelpPages = {{
    {"/t/4k\xE5\xAF\xB9\xE9\xBD\x90/", "4K alignment",
     "A partition is aligned when it starts at a multiple of 4 KiB (a report shows the start "
     "offset, for example 1024 KB). Flash memory writes whole pages; a misaligned partition "
     "makes many writes touch two pages, which is slower and wears the flash faster. "
     "Re-partitioning with a current tool aligns the partition; the data must be saved first."},
    {"/t/SMART/", "S.M.A.R.T",
     "Self-Monitoring, Analysis and Reporting Technology: the disk keeps counters of its own "
     "health (power cycles, power-on hours, temperature, reallocated sectors, wear). The disk "
     "report shows the readings the disk gives."},
    {"/t/trim/", "TRIM",
     "TRIM lets the operating system tell a solid-state disk which blocks no longer hold data, "
     "so the disk can erase them ahead of time and keep writing fast. Both the disk and the "
     "system must support it; the report says which does."},
    {"/t/ncq/", "NCQ",
     "Native Command Queuing: the disk accepts several commands at once and orders them "
     "itself, which helps under parallel load."},
    {"/t/apm/", "APM",
     "Advanced Power Management: the disk trades speed for power saving by a level the host "
     "sets."},
    {"/t/aam/", "AAM",
     "Automatic Acoustic Management: a hard disk slows its head movements to be quieter."},
    {"/t/48\xE4\xBD\x8D\xE5\xAF\xBB\xE5\x9D\x80/", "48-bit LBA",
     "48-bit logical block addressing lets a disk hold more than 128 GiB (the limit of 28-bit "
     "addresses)."},
    {"/technology/mass/AlcorMP_AU_FC_SC.html", "AlcorMP controllers",
     "The AlcorMP family (AU698x, FCxx08, SCx08) does not tell its exact model to the probe. "
     "The flash ID and the controller family are known; the model line names the family. "
     "Disks sold under a famous brand with this controller are often fakes: check the "
     "capacity."},
    {"/tools/others/duiqi.html", "Partition alignment tool",
     "Aligning a partition means moving its start to a multiple of 4 KiB. Back up the data, "
     "then delete and re-create the partition with a current partitioning tool; it aligns to "
     "1024 KiB by itself."},
}};

std::string Paragraph(std::string_view text) { return "<p>" + EscapeHtml(text) + "</p>"; }

// Only the title is escaped here; the body must already be HTML.
PageResponse Found(std::string_view title, const std::string& body) {
  return {true, Page(title, "<h1>" + EscapeHtml(title) + "</h1>" + body)};
}

std::string FamilyList(const Knowledge& knowledge) {
  std::string list = "<ul>";
  std::string previous;
  for (const ToolFamily& family : knowledge.families) {
    // Each family links to its page with a trailing slash, the form ToolsPage accepts; families
    // sharing a page give one link each.
    list += "<li><a href=\"" + EscapeHtml(std::string(kToolsPrefix) + family.page + "/") + "\">" +
            EscapeHtml(family.name) + "</a></li>";
  }
  return list + "</ul>";
}

std::string ToolTable(const ToolFamily& family) {
  std::string html = "<h2>" + EscapeHtml(family.name) +
                     "</h2><table><tr><th>Tool</th><th>What it is for</th></tr>";
  for (const Tool& tool : family.tools) {
    // The tool name shown is the family name followed by the kind.
    html += "<tr><td>" + EscapeHtml(family.name + " " + tool.kind) + "</td><td>" +
            EscapeHtml(tool.purpose) + "</td></tr>";
  }
  return html + "</table>";
}

PageResponse ToolsPage(const Knowledge& knowledge, std::string_view path) {
  // Only the exact prefix is the index.
  if (path == kToolsPrefix) {
    return Found("Mass-production tools",
                 Paragraph("The tools of each controller family that Zentrova recognises. "
                           "These pages describe the tools; no program is hosted here.") +
                     FamilyList(knowledge));
  }
  // "/tools/mass/abc/" gives page "abc"; without the final slash there is no page, and SitePage
  // goes on to its other checks.
  std::string page(path.substr(kToolsPrefix.size()));
  if (page.empty() || page.back() != '/') return {};
  page.pop_back();
  std::string body;
  for (const ToolFamily& family : knowledge.families) {
    // Every family with this page contributes a table, so families that share a page are shown
    // together.
    if (family.page == page) body += ToolTable(family);
  }
  // No family names the page: a default response, which SitePage passes over unless its found flag
  // is set.
  if (body.empty()) return {};
  // The page name comes from the request; Found escapes the title.
  return Found("Tools for " + page + " controllers",
               Paragraph("Mass-production and repair tools rewrite the controller's firmware and "
                         "erase the disk: save the data first. No program is hosted here.") +
                   body);
}

PageResponse SsdPage(const Knowledge& knowledge) {
  std::string body = Paragraph(
      "Zentrova names the controller of a solid-state disk from its own commands or, by the "
      "model, from this list.");
  body += "<table><tr><th>Model contains</th><th>Controller</th></tr>";
  // Listed in file order, the order in which SsdControllerOf tries them.
  for (const SsdController& entry : knowledge.ssdControllers) {
    body += "<tr><td>" + EscapeHtml(entry.pattern) + "</td><td>" +
            EscapeHtml(entry.vendor + " " + entry.model) + "</td></tr>";
  }
  return Found("Solid-state disks", body + "</table>");
}

PageResponse DownloadPage(const Knowledge& knowledge) {
  return Found("Download Zentrova " + knowledge.version.current,
               Paragraph("The current version of Zentrova is " + knowledge.version.current +
                         ". Get it from the project's releases; this service hosts no program "
                         "files."));
}

PageResponse HomePage(const Knowledge& knowledge) {
  return Found("Zentrova",
               Paragraph("Zentrova tells what is inside a storage device: the controller of a "
                         "USB flash disk, its flash memory and whether its capacity is real.") +
                   Paragraph("Current version: " + knowledge.version.current + ".") +
                   "<p><a href=\"/tools/mass/\">Mass-production tools</a> &middot; "
                   "<a href=\"/ssd/\">Solid-state disks</a></p>");
}

PageResponse ForumPage() {
  return Found("Feedback",
               Paragraph("Questions and reports about Zentrova are welcome on the project's "
                         "issue tracker. Copy the report (right click in the report pane) and "
                         "paste it with your question; remove the serial number if you wish."));
}

}  // namespace

PageResponse SitePage(const Knowledge& knowledge, std::string_view target) {
  // The query is cut before decoding, so an encoded question mark stays part of the path.
  const std::string_view rawPath = target.substr(0, target.find('?'));
  const std::string path = DecodeTarget(rawPath);
  if (path == "/") return HomePage(knowledge);
  if (path.starts_with(kToolsPrefix)) {
    // A tools path with no matching family falls through to the checks below and ends as not found
    // unless another rule matches.
    PageResponse page = ToolsPage(knowledge, path);
    if (page.found) return page;
  }
  if (path == "/ssd/") return SsdPage(knowledge);
  // The download address comes from the version data file, so it can change without changing this
  // code.
  if (path == knowledge.version.downloadPath) return DownloadPage(knowledge);
  if (path == "/forum-31-1.html") return ForumPage();
  // Help paths are compared exactly, with no trailing-slash tolerance.
  for (const HelpPage& help : kHelpPages) {
    if (path == help.path) return Found(help.title, Paragraph(help.text));
  }
  // found is false, yet a full page is returned for display.
  return {false,
          Page("Not found", "<h1>Not found</h1>" + Paragraph("There is no page at this address."))};
}

}  // namespace zentrova::service
