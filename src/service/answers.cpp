/*
 * Builds the service's one-line answers from the shipped knowledge, the query and the controller
 * counts that reports produced. Identity answers name the first observed controller, the device
 * totals, the other controllers, an optional capacity warning and last a tools address. Flash
 * answers join the local flash ID decoding with the convention facts and end with a capacity
 * check. Lines end with "#" or are joined with "@", and client-reported texts go through
 * AnswerSafe before they are placed in an answer.
 */
#include "service/answers.h"

#include <charconv>

#include "core/text.h"
#include "flash/decode_flash_id.h"
#include "service/capacity_check.h"
#include "service/flash_facts.h"

namespace zentrova::service {

namespace {

using core::FormatLabel;

constexpr std::size_t kMaxReportedLength = 64;
// DecodeFlashId's first line starts with a vendor column this wide; FirstLines treats a column of
// blanks as "no vendor known".
constexpr std::size_t kVendorWidth = 14;  // the flash vendor's width in the first line
constexpr std::string_view kUnknown = "unknown";

std::string Unknown() { return std::string(kUnknown); }

std::string ControllerLines(const ControllerCount& top) {
  return FormatLabel("Controller      ") + AnswerSafe(top.vendor) + "#" +
         FormatLabel("Controller model") + AnswerSafe(top.model) + "#";
}

// The denominator of "Reported by": counts 7 and 3 give 10, so the answer reads "7 of 10".
std::int64_t TotalDevices(const std::vector<ControllerCount>& observed) {
  std::int64_t total = 0;
  for (const ControllerCount& c : observed) total += c.devices;
  return total;
}

// The warning that devices of this VID/PID hold less than they claim;
// empty when no report found one counterfeit.
std::string CounterfeitLine(const ServiceQuery& query, const CapacityVerdictCount& verdicts) {
  // Zero or a negative count gives an empty text, so IdentityAnswer adds nothing for it.
  if (verdicts.counterfeitDevices <= 0) return {};
  return FormatLabel("Capacity check") + std::to_string(verdicts.counterfeitDevices) + " of " +
         std::to_string(verdicts.verifiedDevices) + " verified devices with VID " +
         AnswerSafe(query.vid) + " and PID " + AnswerSafe(query.pid) +
         " hold less than they claim#";
}

// The flash vendor part of the first line: the local decoding, with the
// maker's name from the conventions where the local table has none.
std::string FirstLines(const FlashFacts& facts, const std::string& flashId) {
  std::string decoded = flash::DecodeFlashId(flashId);
  // Fourteen leading blanks mean the local table had no maker; the padded name takes their place,
  // so the rest of the line keeps its columns.
  if (decoded.starts_with(std::string(kVendorWidth, ' '))) {
    const std::string name = facts.makerName.empty() ? "unknown maker" : facts.makerName;
    decoded = core::PadRight(name, kVendorWidth) + decoded.substr(kVendorWidth);
  }
  // The ID line is added only when the decoding has none, so the ID appears once.
  if (!core::Contains(decoded, "Flash ID")) {
    decoded += "\r\n" + FormatLabel("Flash ID") + flashId;
  }
  // Trailing blanks and breaks go first, so the text does not end in an empty "@" line.
  return core::ReplaceAll(core::TrimRight(decoded), "\r\n", "@");
}

// A missing value reads "unknown"; a present one is widened to 64 bits and formatted by `text`.
std::string Optional(const std::optional<std::uint32_t>& value,
                     std::string (*text)(std::uint64_t)) {
  return value ? text(*value) : Unknown();
}

std::string Count(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string AnswerSafe(std::string_view reported) {
  std::string out;
  // The cut comes before filtering, so a 70-character text holding three "#" keeps 61 characters.
  for (char c : reported.substr(0, kMaxReportedLength)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '#' || c == '@' || byte < 0x20 || byte == 0x7F) continue;
    out.push_back(c);
  }
  // The answer's single "Tools" line cannot be imitated by a reported text; the match is
  // case-sensitive.
  return core::ReplaceAll(out, "Tools", "tools");
}

std::string ToolsAddress(const Knowledge& knowledge, std::string_view vendor,
                         std::string_view model, std::string_view origin) {
  const auto families = FamiliesOf(knowledge, vendor, model);
  // Only the first matching family's page is used.
  if (families.empty()) return std::string(origin) + "/tools/mass/";
  return std::string(origin) + "/tools/mass/" + families.front()->page + "/";
}

std::string IdentityAnswer(const Knowledge& knowledge, const ServiceQuery& query,
                           const std::vector<ControllerCount>& observed,
                           const CapacityVerdictCount& verdicts, std::string_view origin) {
  // Computed before the empty case, so a warning is sent even when no controller is known, after
  // its own "#".
  const std::string warning = CounterfeitLine(query, verdicts);
  if (observed.empty()) {
    return FormatLabel("Controller") + "not known: no device with VID " + AnswerSafe(query.vid) +
           " and PID " + AnswerSafe(query.pid) + " has been reported with its controller yet" +
           (warning.empty() ? "" : "#" + warning);
  }
  // The first entry is taken as the top controller; the order comes from `observed` as given.
  const ControllerCount& top = observed.front();
  std::string answer = ControllerLines(top);
  answer += FormatLabel("Reported by") + std::to_string(top.devices) + " of " +
            std::to_string(TotalDevices(observed)) + " devices with VID " + AnswerSafe(query.vid) +
            " and PID " + AnswerSafe(query.pid) + "#";
  // Every controller after the first is listed with its own device count.
  for (std::size_t i = 1; i < observed.size(); ++i) {
    answer += FormatLabel("Also reported") + AnswerSafe(observed[i].vendor) + " " +
              AnswerSafe(observed[i].model) + " (" + std::to_string(observed[i].devices) + ")#";
  }
  answer += warning;
  // The "Tools" line comes after the warning, as the client puts the flash vendor line before it.
  answer += "#" + FormatLabel("Tools") + ToolsAddress(knowledge, top.vendor, top.model, origin);
  return answer;
}

std::string FlashAnswer(const Knowledge& knowledge, const ServiceQuery& query) {
  // The facts come from the unfiltered ID, while the shown ID has the separators taken out.
  const FlashFacts facts = DecodeFlashFacts(knowledge.conventions, query.flashId);
  // The ID is shown as the client sent it, less what could break the
  // answer's lines.
  std::string answer = FirstLines(facts, AnswerSafe(query.flashId));
  answer += "@" + FormatLabel("Density per CE") +
            (facts.chipEnableMib ? DensityText(*facts.chipEnableMib) : Unknown());
  answer += "@" + FormatLabel("Dies per CE") + Optional(facts.diesPerChipEnable, Count);
  answer += "@" + FormatLabel("Cell type") + (facts.cellType.empty() ? Unknown() : facts.cellType);
  answer += "@" + FormatLabel("Page size") + Optional(facts.pageBytes, SizeText);
  answer += "@" + FormatLabel("Block size") + Optional(facts.blockBytes, SizeText);
  // The check's line already begins with "Capacity check: ", so no label is added.
  answer += "@" + CheckCapacity(facts, query.flashCount1, query.flashCount2, query.capacity).line;
  return answer + "#";
}

// Parts are parsed until both texts run out; an exhausted side gives 0, so "1.2" equals "1.2.0",
// and "1.10" is newer than "1.9" as 10 > 9. A part that does not start with a digit reads 0, so
// "1.x" equals "1.0".
int CompareVersions(std::string_view a, std::string_view b) {
  auto next = [](std::string_view& text) {
    unsigned long value = 0;
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::from_chars(part.data(), part.data() + part.size(), value);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    return value;
  };
  while (!a.empty() || !b.empty()) {
    const unsigned long x = next(a);
    const unsigned long y = next(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string VersionAnswer(const Knowledge& knowledge, const ServiceQuery& query) {
  const std::string& current = knowledge.version.current;
  // Only an older version gets the notice; an equal, newer or unparseable one reads as the latest.
  if (CompareVersions(query.programVersion, current) < 0) {
    return "#" + FormatLabel("New version") + "Zentrova " + current + " is out (this is " +
           AnswerSafe(query.programVersion) + "): update now";
  }
  return "#" + FormatLabel("Version check") + "Zentrova " + current + " is the latest version";
}

std::string SsdAnswer(const Knowledge& knowledge, const ServiceQuery& query,
                      const std::vector<ControllerCount>& observed) {
  // Knowledge texts are used as shipped, without AnswerSafe.
  if (const SsdController* known = SsdControllerOf(knowledge, query.productModel)) {
    return FormatLabel("Controller") + known->vendor + "#" + FormatLabel("Controller model") +
           known->model;
  }
  // Without "#" the client takes no answer and keeps its own lines.
  if (observed.empty()) return "no controller is known for this model";
  const ControllerCount& top = observed.front();
  // No trailing "#" is added, but the answer holds "#" between its lines, so the client takes it.
  return FormatLabel("Controller") + AnswerSafe(top.vendor) + "#" +
         FormatLabel("Controller model") + AnswerSafe(top.model) + "#" +
         FormatLabel("Reported by") + std::to_string(top.devices) + " of " +
         std::to_string(TotalDevices(observed)) + " disks of this model";
}

std::string SsdReportAnswer() { return "Thank you: the SSD report was received#"; }

std::string CapacityReportAnswer() { return "#" + FormatLabel("Capacity check") + "recorded"; }

}  // namespace zentrova::service
