// The S.M.A.R.T. attribute table and thresholds, the raw formats the
// readings use, and the two commands through simulated disks on a SATA
// port: a hard disk that answers them, one that gives no thresholds, one
// without the feature set, and a solid-state disk after its own commands.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "ata/attribute_meanings.h"
#include "ata/smart_attributes.h"
#include "ata/smart_reading.h"
#include "ata_scan.h"

namespace zentrova::ata::testing {
namespace {

using ::testing::ElementsAre;

using Sector = std::array<std::uint8_t, 512>;

// Puts an attribute into slot `slot` of a data sector.
void PutAttribute(Sector& s, std::size_t slot, std::uint8_t id, std::uint16_t flags,
                  std::uint8_t value, std::uint8_t worst, std::array<std::uint8_t, 6> raw) {
  const std::size_t at = 2 + 12 * slot;
  s[at] = id;
  s[at + 1] = static_cast<std::uint8_t>(flags);
  s[at + 2] = static_cast<std::uint8_t>(flags >> 8);
  s[at + 3] = value;
  s[at + 4] = worst;
  for (std::size_t i = 0; i < raw.size(); ++i) s[at + 5 + i] = raw[i];
}

void PutThreshold(Sector& s, std::size_t slot, std::uint8_t id, std::uint8_t threshold) {
  s[2 + 12 * slot] = id;
  s[2 + 12 * slot + 1] = threshold;
}

TEST(SmartAttributes, SlotsJoinTheirThresholdsByIdAndEmptySlotsAreSkipped) {
  Sector data{}, limits{};
  PutAttribute(data, 0, 5, 0x0033, 100, 99, {8, 0, 0, 0, 0, 0});
  PutAttribute(data, 3, 9, 0x0032, 59, 58, {0xD7, 0x8C, 0, 0, 0x12, 0x34});
  PutAttribute(data, 29, 194, 0x0022, 111, 97, {36, 0, 0, 0, 0, 0});  // the last slot
  // The thresholds in another order, and one for an ID the data lacks.
  PutThreshold(limits, 0, 194, 0);
  PutThreshold(limits, 1, 7, 30);
  PutThreshold(limits, 2, 5, 140);

  const std::vector<SmartAttribute> attributes = DecodeSmartAttributes(data, limits);
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0].id, 5);
  EXPECT_TRUE(attributes[0].Prefailure());
  EXPECT_EQ(attributes[0].value, 100);
  EXPECT_EQ(attributes[0].worst, 99);
  EXPECT_EQ(attributes[0].threshold, std::optional<std::uint8_t>(140));
  EXPECT_EQ(attributes[1].id, 9);
  EXPECT_FALSE(attributes[1].Prefailure());
  EXPECT_EQ(attributes[1].Raw48(), 0x341200008CD7u);
  EXPECT_EQ(attributes[1].threshold, std::nullopt);  // no threshold names it
  EXPECT_EQ(attributes[2].id, 194);
  EXPECT_EQ(attributes[2].threshold, std::optional<std::uint8_t>(0));

  // Without thresholds, and from a short answer (read as zeros past its end).
  const auto alone = DecodeSmartAttributes(std::span(data).first(20), {});
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].threshold, std::nullopt);
  EXPECT_EQ(alone[0].Raw48(), 8u);
  EXPECT_EQ(FindAttribute(attributes, 9), &attributes[1]);
  EXPECT_EQ(FindAttribute(attributes, 197), nullptr);
}

SmartAttribute WithRaw(std::uint8_t id, std::array<std::uint8_t, 6> raw, std::uint8_t value = 100) {
  SmartAttribute a;
  a.id = id;
  a.value = value;
  a.raw = raw;
  return a;
}

// Byte 0 is the temperature; the lowest and highest come from the first
// layout that holds a plausible pair.
TEST(AttributeMeanings, TemperatureAndItsRangeInTheCommonLayouts) {
  struct Case {
    const char* layout;
    std::array<std::uint8_t, 6> raw;
    Temperature expected;
  };
  const Case cases[] = {
      {"lowest, highest in bytes 1, 2", {36, 20, 46, 0, 0, 0}, {36, 20, 46}},
      {"lowest, highest in bytes 2, 3", {40, 0, 18, 52, 0, 0}, {40, 18, 52}},
      {"lowest in byte 2, highest in 4", {35, 0, 21, 0, 48, 0}, {35, 21, 48}},
      {"highest in byte 2, lowest in 4", {35, 0, 50, 0, 19, 0}, {35, 19, 50}},
      {"bytes 2, 3 with a count above", {33, 0, 15, 55, 0x0A, 0}, {33, 15, 55}},
      {"no range", {41, 0, 0, 0, 0, 0}, {41, std::nullopt, std::nullopt}},
      {"a range the temperature is outside",
       {60, 20, 46, 0, 0, 0},
       {60, std::nullopt, std::nullopt}},
      {"below zero", {0xFB, 0, 0, 0, 0, 0}, {-5, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemperatureOf(WithRaw(194, c.raw)), c.expected) << c.layout;
  }
}

TEST(AttributeMeanings, RawFormatsOfTheAttributesShown) {
  struct Case {
    std::uint8_t id;
    std::array<std::uint8_t, 6> raw;
    std::int64_t reading;
  };
  const Case cases[] = {
      {5, {8, 0, 3, 0, 0, 0}, 8},                                  // the low word only
      {9, {0x10, 0x27, 0, 0, 0x5A, 0x01}, 10000},                  // hours: the low 32 bits
      {12, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x010000000000},  // all six bytes
      {194, {36, 20, 46, 0, 0, 0}, 36},
      {241, {0x00, 0xCA, 0x9A, 0x3B, 0, 0}, 1000000000LL * 512},  // 512-byte sectors
      {233, {0xFF, 0, 0, 0, 0, 0}, 97},                           // the normalised value
  };
  for (const Case& c : cases) {
    const AttributeMeaning* meaning = MeaningOf(c.id);
    ASSERT_NE(meaning, nullptr) << int(c.id);
    EXPECT_EQ(ReadingOf(WithRaw(c.id, c.raw, 97), meaning->format), c.reading) << int(c.id);
  }
  EXPECT_EQ(MeaningOf(231), nullptr);  // a maker's own meaning
}

// IDENTIFY data of a hard disk with the S.M.A.R.T. feature set, and rules
// for the two SMART commands.
std::string HardDisk(const std::string& words82, const std::string& rules) {
  return R"("hdd": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC",
    "data": { "size": 512, "words": { "76": "0x010E", "82": ")" +
         words82 + R"(", "217": "0x1C20" },
              "ataString": { "10-19": "WD-WCC4E1234567", "27-46": "WDC WD10EZEX" } } })" +
         (rules.empty() ? "" : ", " + rules) + "] }";
}

constexpr char kSmartRules[] = R"(
    { "taskFile": "D0 01 01 4F C2 B0 B0", "data": { "size": 512, "at": {
        "2": "05 33 00 C7 C7 08 00 00 00 00 00", "14": "C2 22 00 6F 61 24 14 2E 00 00 00" } } },
    { "taskFile": "D1 01 01 4F C2 B0 B0", "data": { "size": 512, "at": {
        "2": "05 8C", "14": "C2 00" } } })";

TEST(SmartReading, HardDiskOnASataPortAnswersDataAndThresholds) {
  AtaScan scan(Machine(SataDrive('C', 0, "hdd"), HardDisk("0x0001", kSmartRules)));
  EXPECT_THAT(scan.AtaTrace(),
              ElementsAre("00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512",
                          "D1 01 01 4F C2 B0 B0 in 512"));
  const SmartRecord* record =
      FindSmartRecord(scan.ata, scan.row('C'), core::DriveTable::IndexOf('C'));
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->thresholdsRead);
  ASSERT_EQ(record->attributes.size(), 2u);
  EXPECT_EQ(record->attributes[0].threshold, std::optional<std::uint8_t>(0x8C));
  EXPECT_EQ(TemperatureOf(record->attributes[1]), (Temperature{36, 20, 46}));
  // A hard disk still gets no SSD health fields.
  EXPECT_EQ(scan.row('C')[core::Temperature], "");
}

TEST(SmartReading, WhatADiskDoesNotAnswerIsLeftOut) {
  struct Case {
    const char* what;
    std::string word82;
    std::string rules;
    std::vector<std::string> trace;
    bool recorded;
    bool thresholds;
  };
  const std::string dataOnly = R"({ "taskFile": "D0 01 01 4F C2 B0 B0", "data": "05 00" },
      { "taskFile": "D1 01 01 4F C2 B0 B0", "status": "aborted" })";
  const Case cases[] = {
      {"no S.M.A.R.T. feature set",
       "0x0000",
       kSmartRules,
       {"00 00 00 00 00 A0 EC in 512"},
       false,
       false},
      {"data aborted",
       "0x0001",
       R"({ "taskFile": "D0 01 01 4F C2 B0 B0", "status": "aborted" })",
       {"00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512"},
       false,
       false},
      {"thresholds aborted",
       "0x0001",
       dataOnly,
       {"00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512",
        "D1 01 01 4F C2 B0 B0 in 512"},
       true,
       false},
  };
  for (const Case& c : cases) {
    AtaScan scan(Machine(SataDrive('C', 0, "hdd"), HardDisk(c.word82, c.rules)));
    EXPECT_EQ(scan.AtaTrace(), c.trace) << c.what;
    const SmartRecord* record =
        FindSmartRecord(scan.ata, scan.row('C'), core::DriveTable::IndexOf('C'));
    EXPECT_EQ(record != nullptr, c.recorded) << c.what;
    if (record) {
      EXPECT_EQ(record->thresholdsRead, c.thresholds) << c.what;
    }
  }
}

// A solid-state disk reads its thresholds after the controller commands,
// and keeps the attributes of the READ SMART DATA its layout read.
TEST(SmartReading, SolidStateDiskAsksForThresholdsLast) {
  const std::string ssd = R"("ssd": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC",
    "data": { "size": 512, "words": { "76": "0x010E", "82": "0x0001", "217": "0x0001" },
              "ataString": { "27-46": "SATA SSD" } } },
    { "taskFile": "D0 01 01 4F C2 B0 B0", "data": { "size": 512, "at": {
        "26": "09 32 00 64 64 A3 12 00 00" } } },
    { "taskFile": "D1 01 01 4F C2 B0 B0", "data": { "size": 512, "at": { "26": "09 00" } } } ] })";
  AtaScan scan(Machine(SataDrive('C', 0, "ssd"), ssd));
  EXPECT_THAT(scan.AtaTrace(),
              ElementsAre("00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512",
                          "D6 01 E0 4F C2 00 B0 out 512 fail", "FC 01 00 00 00 00 FF out 512 fail",
                          "D1 01 01 4F C2 B0 B0 in 512"));
  EXPECT_EQ(scan.row('C')[core::PowerOnHours], "4771 Hours");
  const SmartRecord* record =
      FindSmartRecord(scan.ata, scan.row('C'), core::DriveTable::IndexOf('C'));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->attributes.size(), 1u);
  EXPECT_EQ(ReadingOf(record->attributes[0], RawFormat::kHours), 4771);
}

}  // namespace
}  // namespace zentrova::ata::testing
