// Every rule of the health verdict, each by a case that fires it and one
// beside it that must not; then how findings make the verdict.

#include "ui/health_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zentrova::ui {
namespace {

// Builds one attribute for the rule cases. The two flag values differ only in bit 0, and that bit
// is what the prefailure argument sets. Raw bytes are filled low byte first, so 8 lands in raw[0],
// and 0x00030000 puts 0x03 in raw[2] with all the other bytes zero.
ata::SmartAttribute Attr(std::uint8_t id, bool prefailure, std::uint8_t value, std::uint8_t worst,
                         std::optional<std::uint8_t> threshold, std::uint64_t raw = 0) {
  ata::SmartAttribute a;
  a.id = id;
  a.flags = prefailure ? 0x0033 : 0x0032;
  a.value = value;
  a.worst = worst;
  a.threshold = threshold;
  for (std::size_t i = 0; i < a.raw.size(); ++i)
    a.raw[i] = static_cast<std::uint8_t>(raw >> (8 * i));
  return a;
}

// Fills only the five health-log fields the rules read. Every other field keeps whatever
// nvme::HealthLog starts with.
nvme::HealthLog Log(std::uint8_t warning, std::uint8_t spare, std::uint8_t threshold,
                    std::uint8_t used, std::uint64_t mediaErrors) {
  nvme::HealthLog log;
  log.criticalWarning = warning;
  log.availableSpare = spare;
  log.spareThreshold = threshold;
  log.percentageUsed = used;
  log.mediaErrors = mediaErrors;
  return log;
}

// One row of the rule table. It gives the rule's name, a short label printed when the case fails,
// the facts the rule is shown, and the exact findings it must return in order. An empty expected
// list means the rule must stay silent.
struct RuleCase {
  const char* rule;
  const char* what;
  std::vector<ata::SmartAttribute> attributes;
  std::optional<nvme::HealthLog> log;
  std::vector<Finding> expected;
};

std::vector<Finding> Check(const HealthRule& rule, const RuleCase& c) {
  // The facts point into the case's own optional log, or hold nullptr when the case has none. They
  // are used only while the case is alive, inside the loop below.
  const HealthFacts facts{.attributes = c.attributes, .nvme = c.log ? &*c.log : nullptr};
  return rule.check(facts);
}

// Cases come in pairs around each rule's edge. Attribute 5 at value 10 fires on threshold 10, and
// at 11 it does not. A threshold of 0 or no threshold read never fails. Value 0xFE is skipped even
// under threshold 0xFF. In the NVMe cases each set warning bit gives its own finding in bit order:
// 0x0A gives bits 1 and 3, and 0x34 gives bits 2, 4 and 5. The spare bit is reported only while
// the spare figure (100 against 10) does not show it.
TEST(HealthRules, EachRuleFiresOnItsCaseAndNotBesideIt) {
  constexpr Verdict kBad = Verdict::kBad;
  constexpr Verdict kCaution = Verdict::kCaution;
  const RuleCase cases[] = {
      {"ata-prefailure-at-threshold",
       "value at its threshold",
       {Attr(5, true, 10, 10, 10)},
       {},
       {{kBad, "attribute 5 (Reallocated sectors) value 10 is at or below its threshold 10"}}},
      {"ata-prefailure-at-threshold", "value above", {Attr(5, true, 11, 11, 10)}, {}, {}},
      {"ata-prefailure-at-threshold",
       "threshold 0 never fails",
       {Attr(1, true, 0x01, 1, 0)},
       {},
       {}},
      {"ata-prefailure-at-threshold",
       "no threshold read",
       {Attr(1, true, 1, 1, std::nullopt)},
       {},
       {}},
      {"ata-prefailure-at-threshold",
       "an old-age attribute",
       {Attr(190, false, 40, 40, 45)},
       {},
       {}},
      {"ata-prefailure-at-threshold",
       "value FEh is none",
       {Attr(3, true, 0xFE, 0xFE, 0xFF)},
       {},
       {}},
      {"ata-threshold-now-or-in-the-past",
       "old-age at its threshold",
       {Attr(190, false, 40, 40, 45)},
       {},
       {{kCaution,
         "attribute 190 (Airflow temperature) value 40 is at or below its threshold 45"}}},
      {"ata-threshold-now-or-in-the-past",
       "pre-failure worst in the past",
       {Attr(3, true, 90, 20, 21)},
       {},
       {{kCaution, "attribute 3 was at or below its threshold 21 in the past"}}},
      {"ata-threshold-now-or-in-the-past", "all above", {Attr(3, true, 90, 80, 21)}, {}, {}},
      {"ata-reallocated-sectors",
       "8 sectors",
       {Attr(5, true, 100, 100, 10, 8)},
       {},
       {{kCaution, "8 reallocated sectors"}}},
      {"ata-reallocated-sectors",
       "only the low word counts",
       {Attr(5, true, 100, 100, 10, 0x00030000)},
       {},
       {}},
      {"ata-pending-sectors",
       "2 sectors",
       {Attr(197, false, 100, 100, 0, 2)},
       {},
       {{kCaution, "2 pending sectors"}}},
      {"ata-pending-sectors", "none", {Attr(197, false, 100, 100, 0, 0)}, {}, {}},
      {"ata-offline-uncorrectable",
       "1 sector",
       {Attr(198, false, 100, 100, 0, 1)},
       {},
       {{kCaution, "1 offline uncorrectable sectors"}}},
      {"ata-offline-uncorrectable", "another ID", {Attr(199, false, 100, 100, 0, 5)}, {}, {}},
      {"ata-reported-uncorrectable",
       "3 errors",
       {Attr(187, false, 97, 97, 0, 3)},
       {},
       {{kCaution, "3 reported uncorrectable errors"}}},
      {"ata-reported-uncorrectable", "none", {Attr(187, false, 100, 100, 0, 0)}, {}, {}},
      {"nvme-critical-warning",
       "temperature and read-only",
       {},
       Log(0x0A, 100, 10, 1, 0),
       {{kCaution, "critical warning: temperature out of its range"},
        {kBad, "critical warning: the media is read-only"}}},
      {"nvme-critical-warning",
       "reliability, backup, memory region",
       {},
       Log(0x34, 100, 10, 1, 0),
       {{kBad, "critical warning: reliability degraded by media errors"},
        {kBad, "critical warning: the volatile memory backup failed"},
        {kBad, "critical warning: the persistent memory region is read-only"}}},
      {"nvme-critical-warning",
       "spare bit without the figures showing it",
       {},
       Log(0x01, 100, 10, 1, 0),
       {{kBad, "critical warning: available spare below its threshold"}}},
      {"nvme-critical-warning", "spare bit the figures show", {}, Log(0x01, 3, 10, 1, 0), {}},
      {"nvme-critical-warning", "no bit", {}, Log(0x00, 100, 10, 1, 0), {}},
      {"nvme-spare-below-threshold",
       "3 below 10",
       {},
       Log(0x01, 3, 10, 1, 0),
       {{kBad, "available spare 3 % is below its threshold 10 %"}}},
      {"nvme-spare-below-threshold", "at its threshold", {}, Log(0, 10, 10, 1, 0), {}},
      {"nvme-endurance-used-up",
       "100 %",
       {},
       Log(0, 100, 10, 100, 0),
       {{kCaution, "percentage used 100 %: the rated endurance is used up"}}},
      {"nvme-endurance-used-up", "99 %", {}, Log(0, 100, 10, 99, 0), {}},
      {"nvme-media-errors", "2 errors", {}, Log(0, 100, 10, 1, 2), {{kCaution, "2 media errors"}}},
      {"nvme-media-errors", "none", {}, Log(0, 100, 10, 1, 0), {}},
  };
  // Collects only the rules that some case made fire. A rule whose cases all expect silence is
  // therefore caught by the check after the loop.
  std::set<std::string> tested;
  for (const RuleCase& c : cases) {
    // Looks the rule up by name. The ASSERT after the search stops the test when a case names no
    // rule, so a misspelled name cannot pass unnoticed.
    const HealthRule* rule = nullptr;
    for (const HealthRule& r : HealthRules()) {
      if (r.name == c.rule) rule = &r;
    }
    ASSERT_NE(rule, nullptr) << c.rule;
    EXPECT_EQ(Check(*rule, c), c.expected) << c.rule << ": " << c.what;
    if (!c.expected.empty()) tested.insert(c.rule);
  }
  // No rule goes without a case that fires it.
  for (const HealthRule& r : HealthRules())
    EXPECT_TRUE(tested.contains(std::string(r.name))) << r.name;
}

// An ATA rule never looks at an NVMe log and the reverse.
TEST(HealthRules, EachKindIsJudgedByItsOwnRules) {
  // Each input would fire every rule of its own kind. Attribute 5 is below its threshold with 9
  // reallocated sectors. The log sets warning bits 0 to 5, has no spare, shows 255 % used and has
  // 9 media errors.
  const std::vector<ata::SmartAttribute> bad = {Attr(5, true, 1, 1, 10, 9)};
  const nvme::HealthLog failing = Log(0x3F, 0, 10, 255, 9);
  for (const HealthRule& rule : HealthRules()) {
    // Rules are split only by the "ata-" name prefix. Every other rule is handed just the ATA
    // attributes, and each ATA rule just the NVMe log.
    const bool ata = rule.name.starts_with("ata-");
    EXPECT_TRUE(
        rule.check(ata ? HealthFacts{.nvme = &failing} : HealthFacts{.attributes = bad}).empty())
        << rule.name;
  }
}

// With no facts at all, the verdict is Good and there are no reasons.
TEST(HealthRules, TheVerdictIsTheWorstFindingAndItsReasonsComeWorstFirst) {
  EXPECT_EQ(Assess({}), (Assessment{Verdict::kGood, {}}));
  // Two Caution findings keep the order of their rules, and each reason is prefixed with its
  // verdict's name and ": ".
  const std::vector<ata::SmartAttribute> caution = {Attr(5, true, 100, 100, 10, 8),
                                                    Attr(197, false, 100, 100, 0, 2)};
  EXPECT_EQ(Assess({.attributes = caution}),
            (Assessment{Verdict::kCaution,
                        {"Caution: 8 reallocated sectors", "Caution: 2 pending sectors"}}));
  // Bit 0 is set and the spare of 3 is below 10, so the critical-warning rule stays silent. The
  // spare rule gives Bad, the 4 media errors give Caution, and the Bad reason comes first.
  const nvme::HealthLog log = Log(0x01, 3, 10, 1, 4);
  EXPECT_EQ(Assess({.nvme = &log}),
            (Assessment{Verdict::kBad,
                        {"Bad: available spare 3 % is below its threshold 10 %",
                         "Caution: 4 media errors"}}));
  EXPECT_EQ(VerdictName(Verdict::kGood), "Good");
}

}  // namespace
}  // namespace zentrova::ui
