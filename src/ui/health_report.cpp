/*
 * Builds the health parts of a drive's report as CRLF-ended text. HealthVerdictLine turns an
 * Assessment into one labelled line. SmartReadingsSection writes a table of the ATA attributes
 * that have a known meaning, with one row each. Each row ends with ReadingText, which converts the
 * raw value into its unit through the meaning's format. The header and the rows use the same
 * column widths, so they line up.
 */
#include "ui/health_report.h"

#include "ata/attribute_meanings.h"
#include "core/text.h"

namespace zentrova::ui {

namespace {

using core::Format;

constexpr std::string_view kEol = "\r\n";
// The degree sign in the system code page (GBK), then "C".
constexpr std::string_view kDegreesCelsius =
    "\xA1\xE3"
    "C";
constexpr double kBytesPerGb = 1e9;

std::string Degrees(int celsius) {
  return std::to_string(celsius) + " " + std::string(kDegreesCelsius);
}

std::string TemperatureText(const ata::SmartAttribute& a) {
  const ata::Temperature t = ata::TemperatureOf(a);
  std::string text = Degrees(t.celsius);
  // The range is shown only when both ends are known; a log with just one of them shows the
  // current temperature alone.
  if (t.lowest && t.highest) {
    text += " (lowest " + Degrees(*t.lowest) + ", highest " + Degrees(*t.highest) + ")";
  }
  return text;
}

std::string AttributeLine(const ata::SmartAttribute& a, const ata::AttributeMeaning& meaning) {
  // A dash keeps the threshold column filled when the disk gave no thresholds.
  const std::string threshold = a.threshold ? std::to_string(*a.threshold) : "-";
  // These widths must match the header's at the section's heading, or the columns drift apart.
  return Format("%3u %-24s %5u %5u %6s  %-15llu ", static_cast<unsigned>(a.id),
                std::string(meaning.name).c_str(), static_cast<unsigned>(a.value),
                static_cast<unsigned>(a.worst), threshold.c_str(),
                static_cast<unsigned long long>(a.Raw48())) +
         ReadingText(a) + std::string(kEol);
}

}  // namespace

std::string HealthVerdictLine(const Assessment& assessment) {
  std::string text = core::FormatLabel("Health");
  // With no reasons, the line shows the bare verdict name, such as "Good". Otherwise the reasons
  // are joined with "; " and the name is not repeated, since each reason already opens with its
  // level.
  if (assessment.reasons.empty())
    return text + std::string(VerdictName(assessment.verdict)) + "\r\n";
  for (std::size_t i = 0; i < assessment.reasons.size(); ++i) {
    text += (i == 0 ? "" : "; ") + assessment.reasons[i];
  }
  return text + std::string(kEol);
}

std::string ReadingText(const ata::SmartAttribute& a) {
  const ata::AttributeMeaning* meaning = ata::MeaningOf(a.id);
  // An ID with no known meaning gets its plain raw value, with no unit.
  if (!meaning) return std::to_string(a.Raw48());
  const std::int64_t reading = ata::ReadingOf(a, meaning->format);
  switch (meaning->format) {
    case ata::RawFormat::kTemperature:
      return TemperatureText(a);
    // The reading is divided by 1e9 and shown with one decimal, for example 1234567890 gives "1.2"
    // followed by the meaning's unit.
    case ata::RawFormat::kLbas:
      return Format("%.1f %s", static_cast<double>(reading) / kBytesPerGb,
                    std::string(meaning->unit).c_str());
    default:
      break;
  }
  return std::to_string(reading) + " " + std::string(meaning->unit);
}

std::string SmartReadingsSection(const ata::SmartRecord& record) {
  std::string lines;
  for (const ata::SmartAttribute& a : record.attributes) {
    // Attributes with no known meaning are left out of the table entirely.
    if (const ata::AttributeMeaning* meaning = ata::MeaningOf(a.id)) {
      lines += AttributeLine(a, *meaning);
    }
  }
  // No known attribute means no heading either, so the caller gets an empty string.
  if (lines.empty()) return {};
  // The two line ends leave a blank line between the preceding report text and the heading.
  std::string text = std::string(kEol) + std::string(kEol) + "Health readings" +
                     (record.thresholdsRead ? "" : " (the disk gave no thresholds)") +
                     std::string(kEol);
  text += Format("%3s %-24s %5s %5s %6s  %-15s %s", "ID", "Attribute", "Value", "Worst", "Thresh",
                 "Raw", "Reading") +
          std::string(kEol);
  return text + lines;
}

}  // namespace zentrova::ui
