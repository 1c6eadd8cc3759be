// The SMI probe: the ISP and ENAA paths, the two flash ID block layouts and
// the chip-enable tally.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::RunCascade;

// The Phison probe runs first, so its command always comes before the SMI commands.
constexpr char kPhisonConditionCode[] = "06 05 00 00 00 00 00 00 00 00 00 01";
constexpr char kConditionCode[] = "12 56 00 00 24 00";
constexpr char kChipModel[] = "F0 04 00 00 00 00 00 00 00 00 00 01";
constexpr char kFlashId[] = "F0 20 00 00 00 00 00 00 00 00 00 01 07 00 00 00";
constexpr char kEnaaChipModel[] = "F0 2A 00 00 00 00 00 00 00 00 00 01";
constexpr char kEnaaFlashId[] = "F0 06 00 00 00 00 00 00 00 00 00 01";

// A 36-byte answer with four fixed bytes at offset 4. Rules puts it first in every rule list, so
// the SMI probe matches.
const std::string kSignatureRule = Format(
    R"({ "cdb": "%s", "data": { "size": 36, "at": { "4": "1F 73 6D 69" } } })", kConditionCode);

// A 512-byte information block with the firmware text at 0x190 and the model text at 0x1B0; the
// probe prefixes the model with "SM".
std::string InfoRule(const char* cdb, const std::string& firmware, const std::string& model) {
  return Format(
      R"({ "cdb": "%s", "data": { "size": 512, "ascii": { "0x190": "%s", "0x1B0": "%s" } } })", cdb,
      firmware.c_str(), model.c_str());
}

// A flash ID block with the eight slots at base + 16 * i.
std::string FlashRule(const char* cdb, std::size_t base, const std::vector<std::string>& slots) {
  // Keys are decimal offsets; for base 0x20 the slots land at 32, 48, 64 and so on. Slots not
  // given stay zero in the answer.
  std::string at;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!at.empty()) at += ", ";
    at += Format(R"("%zu": "%s")", base + 16 * i, slots[i].c_str());
  }
  return Format(R"({ "cdb": "%s", "data": { "size": 512, "at": { %s } } })", cdb, at.c_str());
}

// Any extra rules follow the signature rule in the order given.
std::string Rules(std::initializer_list<std::string> rules) {
  std::string out = "[" + kSignatureRule;
  for (const std::string& r : rules) out += ", " + r;
  return out + "]";
}

const std::string kId = "98 DE 95 32";
const std::string kOther = "45 DE 95 32";
const std::string kFF = "FF FF FF FF";
const std::string kZero = "00 00 00 00";

// The firmware contains "ISP", so the probe keeps the default commands and reads slots from 0x20.
// Four equal IDs followed by FF give FlashCount2 4 and FlashCount1 0. The firmware is written to
// the row but is not announced.
TEST(SmiProbeTest, IspFirmwareReadsTheDefaultLayout) {
  const auto run =
      RunCascade(Rules({InfoRule(kChipModel, "ISP 1234", "3257AA"),
                        FlashRule(kFlashId, 0x20, {kId, kId, kId, kId, kFF, kFF, kFF, kFF})}));
  EXPECT_EQ(run.row[core::ControllerVendor], "SMI");
  EXPECT_EQ(run.row[core::ControllerModel], "SM3257AA");
  EXPECT_EQ(run.row[core::ControllerFirmware], "ISP 1234");
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
  EXPECT_EQ(run.row[core::FlashCount2], "4");
  EXPECT_EQ(run.row[core::FlashCount1], "0");
  EXPECT_EQ(run.cdbs,
            (std::vector<std::string>{kPhisonConditionCode, kConditionCode, kChipModel, kFlashId}));
  const std::string stamp = "[2012-09-20 15:56:02] ";
  EXPECT_EQ(run.statusLog, stamp + "On E:\\ found the controller -> SMI;\r\n\r\n" + stamp +
                               "On E:\\ found the controller model -> SM3257AA;\r\n\r\n" + stamp +
                               "On E:\\ found the flash ID -> 98DE9532;\r\n\r\n");
}

// The firmware lacks "ISP", so the ENAA information and flash commands follow. The ENAA texts
// replace both firmware and model, and the ENAA block is read from 0x30. With slots kId, kId, FF,
// FF, kId, kId and the last two slots zero, each group of four holds 2 copies of the first ID.
TEST(SmiProbeTest, FirmwareWithoutIspUsesTheEnaaCommands) {
  const auto run = RunCascade(
      Rules({InfoRule(kChipModel, "V1.00", "3257AA"), InfoRule(kEnaaChipModel, "ENAA 2", "3267AB"),
             FlashRule(kEnaaFlashId, 0x30, {kId, kId, kFF, kFF, kId, kId})}));
  EXPECT_EQ(run.cdbs, (std::vector<std::string>{kPhisonConditionCode, kConditionCode, kChipModel,
                                                kEnaaChipModel, kEnaaFlashId}));
  EXPECT_EQ(run.row[core::ControllerFirmware], "ENAA 2");
  EXPECT_EQ(run.row[core::ControllerModel], "SM3267AB");
  EXPECT_EQ(run.row[core::FlashCount2], "2");
  EXPECT_EQ(run.row[core::FlashCount1], "2");
}

// A failing default flash ID sends the probe to the ENAA commands, which post the model a second
// time. The firmware then comes from the ENAA block.
TEST(SmiProbeTest, FailedFlashIdFallsBackToEnaaAndPostsTheModelTwice) {
  const auto run = RunCascade(
      Rules({InfoRule(kChipModel, "ISP 1234", "3257AA"),
             Format(R"({ "cdb": "%s", "fail": true })", kFlashId),
             InfoRule(kEnaaChipModel, "ISP 9", "3257AA"), FlashRule(kEnaaFlashId, 0x30, {kId})}));
  EXPECT_EQ(run.cdbs.back(), kEnaaFlashId);
  std::size_t models = 0;
  // at moves one past each hit so the same occurrence is not found again.
  for (std::size_t at = 0; (at = run.statusLog.find("controller model", at)) != std::string::npos;
       ++at) {
    ++models;
  }
  EXPECT_EQ(models, 2u);
  EXPECT_EQ(run.row[core::ControllerFirmware], "ISP 9");
}

TEST(SmiProbeTest, FailedEnaaFlashIdLeavesTheFlashFieldsEmpty) {
  // Only the default information command answers; every other command fails, including the ENAA
  // information command.
  const auto run =
      RunCascade(Rules({InfoRule(kChipModel, "V1", "3257AA")}), "", "", R"("scsiDefault": "fail")");
  EXPECT_EQ(run.row[core::ControllerFirmware], "V1");  // command 4 failed: kept
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.row[core::FlashCount2], "");
}

// countA goes to field 21, FlashCount2, and covers the first four slots; countB goes to field 20,
// FlashCount1, and covers the next four. An ID that differs is appended to the flash ID after "_".
// A zero first slot counts nothing. An FF pair counts only for a 3255 model.
TEST(SmiProbeTest, TallyRules) {
  struct Case {
    const char* name;
    const char* model;
    std::vector<std::string> slots;
    const char* flashId;
    const char* countA;  // field 21
    const char* countB;  // field 20
  };
  const Case cases[] = {
      {"different second chip",
       "3257AA",
       {kId, kOther, kZero, kZero},
       "98DE9532_45DE9532",
       "1",
       "0"},
      {"absent first chip", "3257AA", {kZero, kZero, kZero, kZero}, "00000000", "0", "0"},
      {"FF pair counts with 3255", "3255AB", {kFF, kZero, kFF, kZero}, "FFFFFFFF", "1", "0"},
      {"FF pair does not count by default",
       "3257AA",
       {kFF, kZero, kFF, kZero},
       "FFFFFFFF",
       "0",
       "0"},
      {"second group",
       "3257AA",
       {kId, kZero, kZero, kZero, kId, kFF, kId, kId},
       "98DE9532",
       "1",
       "3"},
  };
  for (const Case& c : cases) {
    // 3255 models read their default block from 0x30, all others from 0x20, so the slots are
    // placed where the probe reads.
    const std::size_t base = core::Contains(c.model, "3255") ? 0x30 : 0x20;
    const auto run = RunCascade(
        Rules({InfoRule(kChipModel, "ISP", c.model), FlashRule(kFlashId, base, c.slots)}));
    EXPECT_EQ(run.row[core::FlashId], c.flashId) << c.name;
    EXPECT_EQ(run.row[core::FlashCount2], c.countA) << c.name;
    EXPECT_EQ(run.row[core::FlashCount1], c.countB) << c.name;
    // The message shows the first slot alone.
    EXPECT_TRUE(core::Contains(
        run.statusLog, "found the flash ID -> " + std::string(c.flashId).substr(0, 8) + ";"))
        << c.name;
  }
}

// Empty firmware contains no "ISP", so the ENAA command is also sent and needs an answer. Both
// blocks are all zero, so the trimmed texts are empty and the model is the bare prefix.
TEST(SmiProbeTest, ZeroBytesInTextsBecomeBlanksAndAreTrimmed) {
  // An information block with no texts at all: the model is "SM".
  const auto run =
      RunCascade(Rules({Format(R"({ "cdb": "%s", "data": { "size": 512 } })", kChipModel),
                        Format(R"({ "cdb": "%s", "data": { "size": 512 } })", kEnaaChipModel)}));
  EXPECT_EQ(run.row[core::ControllerModel], "SM");
  EXPECT_EQ(run.row[core::ControllerFirmware], "");
}

// One signature byte differs, so SMI does not match, nothing is announced by any probe, and found
// stays false.
TEST(SmiProbeTest, WrongSignatureIsNoMatch) {
  const auto run = RunCascade(
      Format(R"([{ "cdb": "%s", "data": { "size": 36, "at": { "4": "1F 73 6D 6A" } } }])",
             kConditionCode),
      "1E3D", "6025");
  EXPECT_EQ(run.row[core::ControllerVendor], "");
  EXPECT_EQ(run.statusLog, "");
  EXPECT_FALSE(run.found);
}

}  // namespace
}  // namespace zentrova::probes
