/*
 * Builds the HTML report page of one device from ReportPageData. RenderReportPage joins the
 * sections in a fixed order: identity, controllers with their SVG bar chart, a capacity warning,
 * flash IDs and tool links, then wraps them with Page. Device-supplied text goes through
 * DeviceText and fixed text through EscapeHtml. ControllerChart is also public, so the chart can
 * be drawn apart from the page.
 */
#include "service/report_page.h"

#include <algorithm>

#include "core/text.h"
#include "service/answers.h"
#include "service/flash_facts.h"
#include "service/html.h"

namespace zentrova::service {

namespace {

// Chart geometry, in SVG user units.
constexpr int kChartWidth = 600;
// Example: with these constants the bars get 600 - 220 - 80 = 300 units between the labels and the
// percentage text.
constexpr int kLabelWidth = 220;
constexpr int kBarHeight = 22;
constexpr int kBarGap = 8;
constexpr int kCountWidth = 80;
constexpr std::size_t kChartLabelLength = 28;  // longer names are cut in the chart

// Only the label is escaped here; the value must already be markup, as each caller builds it from
// DeviceText.
std::string Row(std::string_view label, const std::string& escapedValue) {
  return "<tr><th>" + EscapeHtml(label) + "</th><td>" + escapedValue + "</td></tr>";
}

std::string IdentitySection(const ReportPageQuery& q) {
  std::string html = "<h2>Device</h2><table>";
  html += Row("VID", DeviceText(q.vid));
  html += Row("PID", DeviceText(q.pid));
  html += Row("Revision", DeviceText(q.revision));
  html += Row("Serial number", DeviceText(q.serial));
  html += Row("Product model", DeviceText(q.productModel));
  html += Row("Max power", DeviceText(q.maxPower) + " mA");
  html += Row("Zentrova version", DeviceText(q.programVersion));
  return html + "</table>";
}

std::string ControllerSection(const ReportPageData& data) {
  std::string html = "<h2>Controllers reported for this VID and PID</h2>";
  // With no controllers there is no chart or table, only a message that depends on whether this
  // service keeps observations.
  if (data.controllers.empty()) {
    return html + "<p>" +
           EscapeHtml(data.observationsKept
                          ? "No device of this kind has been reported with its controller yet."
                          : "This in-process service keeps no reports; a shared service does.") +
           "</p>";
  }
  html += ControllerChart(data.controllers);
  html += "<table><tr><th>Controller</th><th>Devices</th></tr>";
  for (const ControllerCount& c : data.controllers) {
    html += "<tr><td>" + DeviceText(c.vendor + " " + c.model) + "</td><td>" +
            std::to_string(c.devices) + "</td></tr>";
  }
  return html + "</table>";
}

// Only when a report found a device of this kind counterfeit.
std::string CapacitySection(const CapacityVerdictCount& verdicts) {
  // The section is left out entirely when no counterfeit device is counted.
  if (verdicts.counterfeitDevices <= 0) return {};
  return "<h2>Capacity checks</h2><p>" +
         EscapeHtml(std::to_string(verdicts.counterfeitDevices) + " of " +
                    std::to_string(verdicts.verifiedDevices) +
                    " verified devices with this VID and PID hold less than they claim.") +
         "</p>";
}

std::string FlashSection(const Knowledge& knowledge, const ReportPageData& data) {
  std::string html = "<h2>Flash IDs reported for this VID and PID</h2>";
  if (data.flashIds.empty()) return html + "<p>None yet.</p>";
  html += "<table><tr><th>Flash ID</th><th>Maker</th><th>Density per CE</th><th>Devices</th></tr>";
  for (const FlashIdCount& f : data.flashIds) {
    // The maker and density are decoded from the flash ID with the knowledge's conventions, and
    // each unknown part shows as "unknown".
    const FlashFacts facts = DecodeFlashFacts(knowledge.conventions, f.flashId);
    html += "<tr><td>" + DeviceText(f.flashId) + "</td><td>" +
            EscapeHtml(facts.makerName.empty() ? "unknown" : facts.makerName) + "</td><td>" +
            EscapeHtml(facts.chipEnableMib ? DensityText(*facts.chipEnableMib) : "unknown") +
            "</td><td>" + std::to_string(f.devices) + "</td></tr>";
  }
  return html + "</table>";
}

std::string ToolSection(const Knowledge& knowledge, const ReportPageData& data,
                        std::string_view origin) {
  std::string html = "<h2>Tools</h2><ul>";
  // Several controller models can map to one tools address, so each address is listed only once,
  // in order of first appearance.
  std::vector<std::string> seen;
  for (const ControllerCount& c : data.controllers) {
    const std::string address = ToolsAddress(knowledge, c.vendor, c.model, origin);
    if (std::find(seen.begin(), seen.end(), address) != seen.end()) continue;
    seen.push_back(address);
    html +=
        "<li><a href=\"" + EscapeHtml(address) + "\">" + DeviceText(c.vendor) + " tools</a></li>";
  }
  // The link to all families is always added, even when there are no controllers.
  html += "<li><a href=\"" + EscapeHtml(std::string(origin) + "/tools/mass/") +
          "\">All controller families</a></li>";
  return html + "</ul>";
}

}  // namespace

std::string ControllerChart(const std::vector<ControllerCount>& controllers) {
  std::int64_t total = 0;
  for (const ControllerCount& c : controllers) total += c.devices;
  // With no devices counted, no chart is drawn, which also keeps the divisions below away from
  // zero.
  if (total <= 0) return {};
  // Example: three controllers give a height of 3 * (22 + 8) + 8 = 98.
  const int height = static_cast<int>(controllers.size()) * (kBarHeight + kBarGap) + kBarGap;
  const int barSpace = kChartWidth - kLabelWidth - kCountWidth;
  std::string svg = core::Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" width=\"%d\" "
      "height=\"%d\" role=\"img\" aria-label=\"Controller shares\">",
      kChartWidth, height, kChartWidth, height);
  int y = kBarGap;
  for (const ControllerCount& c : controllers) {
    // Example: counts 6, 3 and 1 (total 10) give widths of 180, 90 and 30 and labels of 60%, 30%
    // and 10%. Widths are truncated toward zero.
    const int width = static_cast<int>(static_cast<double>(barSpace) *
                                       static_cast<double>(c.devices) / static_cast<double>(total));
    const double percent = 100.0 * static_cast<double>(c.devices) / static_cast<double>(total);
    // The text sits 6 units above the bar's bottom edge. The label is cut to kChartLabelLength
    // characters before DeviceText is applied.
    svg += core::Format("<text x=\"0\" y=\"%d\" font-size=\"14\">", y + kBarHeight - 6) +
           DeviceText((c.vendor + " " + c.model).substr(0, kChartLabelLength)) + "</text>";
    svg += core::Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#3f6fb5\"/>",
                        kLabelWidth, y, std::max(width, 1), kBarHeight);
    svg += core::Format("<text x=\"%d\" y=\"%d\" font-size=\"14\">%.0f%%</text>",
                        kLabelWidth + std::max(width, 1) + 6, y + kBarHeight - 6, percent);
    y += kBarHeight + kBarGap;
  }
  return svg + "</svg>";
}

std::string RenderReportPage(const Knowledge& knowledge, const ReportPageData& data,
                             std::string_view origin) {
  std::string body = "<h1>Device report</h1>";
  body += IdentitySection(data.query);
  body += ControllerSection(data);
  body += CapacitySection(data.verdicts);
  body += FlashSection(knowledge, data);
  body += ToolSection(knowledge, data, origin);
  return Page("Zentrova device report", body);
}

}  // namespace zentrova::service
