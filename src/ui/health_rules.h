#pragma once
// The rules of a disk's health verdict, one table for both kinds of disk:
// an ATA disk by its S.M.A.R.T. attributes and thresholds, an NVMe drive
// by its SMART / Health log. Each rule names its source in the table
// (health_rules.cpp) and gives one finding per thing it found wrong.
//
// The verdict is the worst level found: Good with no finding, else Caution
// or Bad. Its reasons are the findings, Bad ones first, each opened by its
// level ("Caution: 8 reallocated sectors").

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ata/smart_attributes.h"
#include "nvme/health_log.h"

namespace zentrova::ui {

enum class Verdict { kGood, kCaution, kBad };

// "Good", "Caution", "Bad".
std::string_view VerdictName(Verdict verdict);

// What a rule looks at: the attributes of an ATA disk (with their
// thresholds when the disk gave them), or the health log of an NVMe drive.
struct HealthFacts {
  std::span<const ata::SmartAttribute> attributes;
  const nvme::HealthLog* nvme = nullptr;
};

struct Finding {
  Verdict level = Verdict::kGood;
  std::string text;  // without its level: "8 reallocated sectors"
  bool operator==(const Finding&) const = default;
};

struct HealthRule {
  std::string_view name;
  std::vector<Finding> (*check)(const HealthFacts& facts);
};

std::span<const HealthRule> HealthRules();

struct Assessment {
  Verdict verdict = Verdict::kGood;
  std::vector<std::string> reasons;  // "Bad: ...", then "Caution: ..."
  bool operator==(const Assessment&) const = default;
};

Assessment Assess(const HealthFacts& facts);

}  // namespace zentrova::ui
