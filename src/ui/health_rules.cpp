#include "ui/health_rules.h"

#include <algorithm>

#include "ata/attribute_meanings.h"
#include "core/text.h"

namespace zentrova::ui {

namespace {

using core::Format;

// The highest normalised value that is one; 0 and FEh to FFh mean none.
constexpr std::uint8_t kHighestNormalised = 0xFD;

// NVMe critical warning bits.
constexpr std::uint8_t kWarnSpare = 0x01;
constexpr std::uint8_t kWarnTemperature = 0x02;
constexpr std::uint8_t kWarnReliability = 0x04;
constexpr std::uint8_t kWarnReadOnly = 0x08;
constexpr std::uint8_t kWarnVolatileBackup = 0x10;
constexpr std::uint8_t kWarnPersistentMemory = 0x20;

constexpr unsigned kPercentUsedUp = 100;

std::string AttributeName(const ata::SmartAttribute& a) {
  const ata::AttributeMeaning* meaning = ata::MeaningOf(a.id);
  const std::string id = Format("attribute %u", static_cast<unsigned>(a.id));
  return meaning ? id + " (" + std::string(meaning->name) + ")" : id;
}

// A threshold that can fail (0 never fails) and a value that is one.
bool Judged(const ata::SmartAttribute& a) {
  return a.threshold && *a.threshold != 0 && a.value != 0 && a.value <= kHighestNormalised;
}

// ATA: a pre-failure attribute whose value is at or below its threshold
// says the disk will fail soon (ATA S.M.A.R.T. thresholds; smartctl's
// "FAILING_NOW").
std::vector<Finding> PrefailureAtThreshold(const HealthFacts& f) {
  std::vector<Finding> found;
  for (const ata::SmartAttribute& a : f.attributes) {
    if (a.Prefailure() && Judged(a) && a.value <= *a.threshold) {
      found.push_back({Verdict::kBad, Format("%s value %u is at or below its threshold %u",
                                             AttributeName(a).c_str(), a.value, *a.threshold)});
    }
  }
  return found;
}

// ATA: an old-age attribute at or below its threshold, or a pre-failure
// one whose worst value was (smartctl's "FAILING_NOW" of a usage attribute
// and "In_the_past").
std::vector<Finding> ThresholdNowOrInThePast(const HealthFacts& f) {
  std::vector<Finding> found;
  for (const ata::SmartAttribute& a : f.attributes) {
    if (!Judged(a)) continue;
    if (!a.Prefailure() && a.value <= *a.threshold) {
      found.push_back({Verdict::kCaution, Format("%s value %u is at or below its threshold %u",
                                                 AttributeName(a).c_str(), a.value, *a.threshold)});
    } else if (a.Prefailure() && a.value > *a.threshold && a.worst != 0 &&
               a.worst <= *a.threshold) {
      found.push_back({Verdict::kCaution, Format("%s was at or below its threshold %u in the past",
                                                 AttributeName(a).c_str(), *a.threshold)});
    }
  }
  return found;
}

// ATA: a count of bad sectors or errors above 0 says the surface or the
// disk's electronics have started to fail (a caution: the disk still
// works, its data is at risk).
std::vector<Finding> CountAboveZero(const HealthFacts& f, std::uint8_t id, const char* what) {
  const ata::SmartAttribute* a = ata::FindAttribute(f.attributes, id);
  const ata::AttributeMeaning* meaning = ata::MeaningOf(id);
  if (!a || !meaning) return {};
  const std::int64_t count = ata::ReadingOf(*a, meaning->format);
  if (count <= 0) return {};
  return {{Verdict::kCaution, Format("%lld %s", static_cast<long long>(count), what)}};
}

// Attributes 5 and 187: the two counters Backblaze's published drive
// statistics found to foretell failures best.
std::vector<Finding> Reallocated(const HealthFacts& f) {
  return CountAboveZero(f, 5, "reallocated sectors");
}
std::vector<Finding> ReportedUncorrectable(const HealthFacts& f) {
  return CountAboveZero(f, 187, "reported uncorrectable errors");
}

// Attributes 197 and 198: the counts smartd reports when they are not 0
// (its -C and -U checks, on by default for these IDs).
std::vector<Finding> Pending(const HealthFacts& f) {
  return CountAboveZero(f, 197, "pending sectors");
}
std::vector<Finding> OfflineUncorrectable(const HealthFacts& f) {
  return CountAboveZero(f, 198, "offline uncorrectable sectors");
}

// NVMe: the critical warning bits of the SMART / Health log (NVM Express,
// log page 02h byte 0). The temperature bit is a caution, every other bit
// says the drive is failing or has failed. The spare bit is left to the
// figures when they show it (the next rule).
std::vector<Finding> CriticalWarning(const HealthFacts& f) {
  if (!f.nvme) return {};
  struct Bit {
    std::uint8_t mask;
    Verdict level;
    const char* text;
  };
  constexpr Bit kBits[] = {
      {kWarnSpare, Verdict::kBad, "critical warning: available spare below its threshold"},
      {kWarnTemperature, Verdict::kCaution, "critical warning: temperature out of its range"},
      {kWarnReliability, Verdict::kBad, "critical warning: reliability degraded by media errors"},
      {kWarnReadOnly, Verdict::kBad, "critical warning: the media is read-only"},
      {kWarnVolatileBackup, Verdict::kBad, "critical warning: the volatile memory backup failed"},
      {kWarnPersistentMemory, Verdict::kBad,
       "critical warning: the persistent memory region is read-only"},
  };
  const bool spareShown = f.nvme->availableSpare < f.nvme->spareThreshold;
  std::vector<Finding> found;
  for (const Bit& bit : kBits) {
    if (bit.mask == kWarnSpare && spareShown) continue;
    if (f.nvme->criticalWarning & bit.mask) found.push_back({bit.level, bit.text});
  }
  return found;
}

// NVMe: available spare below the drive's own threshold (the same test as
// critical warning bit 0, told with the figures).
std::vector<Finding> SpareBelowThreshold(const HealthFacts& f) {
  if (!f.nvme || f.nvme->availableSpare >= f.nvme->spareThreshold) return {};
  return {{Verdict::kBad, Format("available spare %u %% is below its threshold %u %%",
                                 f.nvme->availableSpare, f.nvme->spareThreshold)}};
}

// NVMe: percentage used at 100 or more: the rated endurance is used up
// (the log's own estimate; the drive may still work).
std::vector<Finding> EnduranceUsedUp(const HealthFacts& f) {
  if (!f.nvme || f.nvme->percentageUsed < kPercentUsedUp) return {};
  return {{Verdict::kCaution, Format("percentage used %u %%: the rated endurance is used up",
                                     f.nvme->percentageUsed)}};
}

// NVMe: media and data integrity errors above 0 (unrecovered data).
std::vector<Finding> MediaErrors(const HealthFacts& f) {
  if (!f.nvme || f.nvme->mediaErrors == 0) return {};
  return {{Verdict::kCaution,
           Format("%llu media errors", static_cast<unsigned long long>(f.nvme->mediaErrors))}};
}

constexpr HealthRule kRules[] = {
    {"ata-prefailure-at-threshold", PrefailureAtThreshold},
    {"ata-threshold-now-or-in-the-past", ThresholdNowOrInThePast},
    {"ata-reallocated-sectors", Reallocated},
    {"ata-pending-sectors", Pending},
    {"ata-offline-uncorrectable", OfflineUncorrectable},
    {"ata-reported-uncorrectable", ReportedUncorrectable},
    {"nvme-critical-warning", CriticalWarning},
    {"nvme-spare-below-threshold", SpareBelowThreshold},
    {"nvme-endurance-used-up", EnduranceUsedUp},
    {"nvme-media-errors", MediaErrors},
};

}  // namespace

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kBad:
      return "Bad";
    case Verdict::kCaution:
      return "Caution";
    case Verdict::kGood:
      break;
  }
  return "Good";
}

std::span<const HealthRule> HealthRules() { return kRules; }

Assessment Assess(const HealthFacts& facts) {
  std::vector<Finding> found;
  for (const HealthRule& rule : kRules) {
    for (Finding& finding : rule.check(facts)) found.push_back(std::move(finding));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Finding& a, const Finding& b) { return a.level > b.level; });
  Assessment assessment;
  for (const Finding& finding : found) {
    assessment.verdict = std::max(assessment.verdict, finding.level);
    assessment.reasons.push_back(std::string(VerdictName(finding.level)) + ": " + finding.text);
  }
  return assessment;
}

}  // namespace zentrova::ui
