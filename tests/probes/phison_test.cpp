// The Phison probe: the two signature tests, the decoding of model,
// firmware and date, and what each failure leaves.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::RunCascade;

// Every Phison test answers this command first; its answer carries the signature, firmware, date
// and chip bytes.
constexpr char kConditionCode[] = "06 05 00 00 00 00 00 00 00 00 00 01";
// The flash ID request, sent only after the Phison controller is recognised.
constexpr char kFlashId[] = "06 56 00 00 80 00 00 00 00 00 00 00";
// The first command the SMI probe sends. Finding it as the second command shows that the cascade
// went past Phison.
constexpr char kSmiConditionCode[] = "12 56 00 00 24 00";
// The prefix of every status message, set by the simulated clock of the harness.
constexpr char kStamp[] = "[2012-09-20 15:56:02] ";

// A condition-code answer with the signature, firmware 01.02.03, date
// bytes `date` and family/model bytes `chip`.
std::string PhisonRules(const std::string& date = "0C 05 11", const std::string& chip = "22 03",
                        const std::string& flashAnswer = R"("data": "98 DE 95 32")") {
  // Builds a 1024-byte answer with "PhIsOn" at 0x20, firmware bytes and then date bytes at 0x94,
  // and family/model bytes at 0x17E, followed by the flash ID rule whose answer text is passed in
  // whole.
  return Format(R"([
    { "cdb": "%s", "data": { "size": 1024, "ascii": { "0x20": "PhIsOn" },
                             "at": { "0x94": "01 02 03 %s", "0x17E": "%s" } } },
    { "cdb": "%s", %s } ])",
                kConditionCode, date.c_str(), chip.c_str(), kFlashId, flashAnswer.c_str());
}

// The firmware date is written to the row but is not announced; MpInfo and FlashCount1 stay empty
// on this path.
TEST(PhisonProbeTest, SignatureGivesEveryFieldAndMessageThenEndsTheCascade) {
  const auto run = RunCascade(PhisonRules());
  EXPECT_EQ(run.row[core::ControllerVendor], "Phison");
  EXPECT_EQ(run.row[core::ControllerModel], "PS2251-03");
  EXPECT_EQ(run.row[core::ControllerFirmware], "01.02.03");
  EXPECT_EQ(run.row[core::FirmwareDate], "2012.05.17");
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
  EXPECT_EQ(run.row[core::MpInfo], "");
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.statusLog, std::string(kStamp) + "On E:\\ found the controller -> Phison;\r\n\r\n" +
                               kStamp + "On E:\\ found the controller model -> PS2251-03;\r\n\r\n" +
                               kStamp + "On E:\\ found the controller firmware->01.02.03;\r\n\r\n" +
                               kStamp + "On E:\\ found the flash ID -> 98DE9532;\r\n\r\n");
  // Only two commands are sent, so no later probe runs once Phison is found.
  EXPECT_EQ(run.cdbs, (std::vector<std::string>{kConditionCode, kFlashId}));
  EXPECT_TRUE(run.found);
}

// The date bytes become year, month and day in decimal, the year after a "20" prefix, so a year
// byte of 0x64 (100) prints five digits. Family bytes 22 or 23 give "PS2251-" plus the model byte,
// as in 23 09 giving PS2251-09. Other pairs print as PS followed by both bytes.
TEST(PhisonProbeTest, ModelAndDateFormats) {
  struct Case {
    const char* date;
    const char* chip;
    const char* model;
    const char* dateText;
  };
  const Case cases[] = {
      {"0D 01 1F", "22 51", "PS2251-51", "2013.01.31"},
      {"0C 05 11", "23 09", "PS2251-09", "2012.05.17"},
      {"0C 05 11", "07 05", "PS0705", "2012.05.17"},
      {"64 0C 01", "20 90", "PS2090", "20100.12.01"},  // a year byte of 100 prints three digits
  };
  for (const Case& c : cases) {
    const auto run = RunCascade(PhisonRules(c.date, c.chip));
    EXPECT_EQ(run.row[core::ControllerModel], c.model) << c.chip;
    EXPECT_EQ(run.row[core::FirmwareDate], c.dateText) << c.date;
  }
}

// No "PhIsOn" text: bytes FE 13 00 41 at 0x10 are VID 13FE and PID 4100 with each byte pair
// swapped, and that alone identifies the controller.
TEST(PhisonProbeTest, SwappedVidAndPidMatchWithoutSignature) {
  const std::string rules = Format(R"([
    { "cdb": "%s", "data": { "size": 1024, "at": { "0x10": "FE 13 00 41" } } },
    { "cdb": "%s", "data": "FF FF FF FF" } ])",
                                   kConditionCode, kFlashId);
  const auto run = RunCascade(rules, "13FE", "4100");
  EXPECT_EQ(run.row[core::ControllerVendor], "Phison");
  EXPECT_EQ(run.row[core::FlashId], "FFFFFFFF");  // written and announced like any other
  EXPECT_TRUE(core::Contains(run.statusLog, "found the flash ID -> FFFFFFFF"));
}

// The all-zero answer would hold the swapped form of "0000"/"0000", so this shows that empty and
// zero pairs are refused before any search, and so is a pair with only one half.
TEST(PhisonProbeTest, EmptyOrZeroPairNeverMatches) {
  const std::string rules = Format(R"([
    { "cdb": "%s", "data": { "size": 1024 } } ])",
                                   kConditionCode);
  for (const auto& [vid, pid] :
       {std::pair{"", ""}, std::pair{"0000", "0000"}, std::pair{"13FE", ""}}) {
    const auto run = RunCascade(rules, vid, pid);
    // (A later probe may still take the device: Skymedi counts empty texts as found.)
    EXPECT_NE(run.row[core::ControllerVendor], "Phison") << "'" << vid << "' '" << pid << "'";
    // Checked before indexing, so a cascade that stopped early fails here instead of reading past
    // the end.
    ASSERT_GE(run.cdbs.size(), 2u);
    EXPECT_EQ(run.cdbs[1], kSmiConditionCode);  // the cascade goes on
  }
}

TEST(PhisonProbeTest, FailedConditionCodeIsNotedAndTheCascadeGoesOn) {
  // No rules and a failing default, so every command fails.
  const auto run = RunCascade("[]", "1E3D", "6025", R"("scsiDefault": "fail")");
  // The whole diagnostics text is compared, so no other probe may write a diagnostic line in this
  // run.
  EXPECT_EQ(run.diagnostics, "Get Chip failed");
  EXPECT_EQ(run.row[core::ControllerVendor], "");
  ASSERT_GE(run.cdbs.size(), 2u);
  EXPECT_EQ(run.cdbs[1], kSmiConditionCode);
}

TEST(PhisonProbeTest, FailedFlashIdKeepsTheIdentification) {
  const auto run = RunCascade(PhisonRules("0C 05 11", "22 03", R"("fail": true)"));
  EXPECT_EQ(run.row[core::ControllerVendor], "Phison");
  EXPECT_EQ(run.row[core::FirmwareDate], "2012.05.17");
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_FALSE(core::Contains(run.statusLog, "flash ID"));
  // A failed flash ID still ends the cascade after the Phison commands.
  EXPECT_EQ(run.cdbs.size(), 2u);  // no SMI command follows
}

}  // namespace
}  // namespace zentrova::probes
