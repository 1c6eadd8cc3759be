// The S.M.A.R.T. attribute table and thresholds as a disk may answer them,
// each an exact-size copy, through the decoders, the health rules and the
// report's readings section.

#include <vector>

#include "ata/attribute_meanings.h"
#include "ata/smart_attributes.h"
#include "byte_stream.h"
#include "targets.h"
#include "ui/health_report.h"
#include "ui/health_rules.h"

namespace zentrova::fuzz {

namespace {

constexpr std::size_t kSector = 512;

}  // namespace

int FuzzHealth(const std::uint8_t* data, std::size_t size) {
  ByteStream in(data, size);
  const std::vector<std::uint8_t> smart = in.Bytes(kSector);
  const std::vector<std::uint8_t> limits = in.Bytes(kSector);
  ata::SmartRecord record;
  record.attributes = ata::DecodeSmartAttributes(smart, limits);
  record.thresholdsRead = !limits.empty();
  for (const ata::SmartAttribute& a : record.attributes) {
    const ata::Temperature t = ata::TemperatureOf(a);
    if (t.lowest && !(*t.lowest <= t.celsius && t.celsius <= *t.highest)) {
      __builtin_trap();  // a range is one the temperature lies in
    }
    ui::ReadingText(a);
  }
  const ui::Assessment assessment = ui::Assess({.attributes = record.attributes});
  if (assessment.reasons.empty() != (assessment.verdict == ui::Verdict::kGood)) {
    __builtin_trap();  // a verdict other than Good has its reasons
  }
  ui::HealthVerdictLine(assessment);
  ui::SmartReadingsSection(record);
  return 0;
}

}  // namespace zentrova::fuzz
