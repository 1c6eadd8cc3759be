// The iCreate and DM8261 probes: where "iCreate" may stand, the counts of
// an otherwise empty flash answer, and the DM8261's two tests.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::Emulator;
using testing::RunDevice;

// Its length byte 4F asks for 79 bytes, which is what the trace records.
constexpr char kInquiry[] = "12 00 00 00 4F 00";
// The probe's flash-ID command, read as 128 bytes and sent right after the inquiry.
constexpr char kICreateFlash[] = "C2 01 90 00 00 00 00 00 80 00 69 BA";
// First of the three commands in the second test, read as 36 bytes; an answer naming the chip is
// enough to recognise it.
constexpr char kDmCondition1[] = "A1 00 00 00 24 00 00 00 00 00 00 00 00 00 00 00";
// Read as 512 bytes; a swapped VID and PID side by side in this answer is the other way of
// recognising the chip.
constexpr char kDmCondition2[] = "A1 01 00 02 00 00 00 00 00 00 00 00 00 00 00 00";
// Read as 8 bytes and always last. The trace marks it " fail" when the device refuses it.
constexpr char kDmFlash[] = "A5 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Most tests here use this VID and PID. Only the emulator run below gives its own.
const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

// The row gets the vendor and flash counts, but the only message posted is for the flash ID.
TEST(ICreateProbeTest, RecognisedControllerPostsOnlyTheFlashId) {
  const auto run = RunDevice(Emulator("icreate"), kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "iCreate");
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::FlashCount1], "1");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  EXPECT_EQ(run.messages, (std::vector<std::string>{"On E:\\ found the flash ID -> 98DE9493"}));
  // The last two commands are the inquiry and then the flash read, with nothing between them.
  EXPECT_EQ(std::vector<std::string>(run.trace.end() - 2, run.trace.end()),
            (std::vector<std::string>{std::string(kInquiry) + " in 79",
                                      std::string(kICreateFlash) + " in 128"}));
}

// Both answers hold the signature at offset 8. Only the one with a non-zero byte 1 (80) is
// recognised, while the all-zero start is not.
TEST(ICreateProbeTest, SignatureMustStandPastTheFirstCharacter) {
  const auto vendor = [](const char* inquiry) {
    const std::string device =
        Format(R"({ "scsi": [ { "cdb": "%s", "data": %s } ] })", kInquiry, inquiry);
    return RunDevice(device, kIds).row[core::ControllerVendor];
  };
  EXPECT_EQ(vendor(R"({ "size": 36, "at": { "1": "80" }, "ascii": { "8": "iCreate" } })"),
            "iCreate");
  EXPECT_EQ(vendor(R"({ "size": 36, "ascii": { "8": "iCreate" } })"), "");
}

TEST(ICreateProbeTest, CountsOnlyWhenTheRestOfTheFlashAnswerIsZero) {
  const auto run = [](const std::string& flash) {
    // The signature stands at offset 2, behind the non-zero "x" at byte 1, so the probe recognises
    // every device built here.
    const std::string device = Format(
        R"({ "scsi": [ { "cdb": "%s", "data": { "size": 36, "ascii": { "1": "xiCreate" } } }, %s ] })",
        kInquiry, flash.c_str());
    return RunDevice(device, kIds);
  };
  // One non-zero byte, at the last offset 127, withholds both counts, but the ID is still read
  // from the first four bytes.
  const auto nonZero = run(Format(
      R"({ "cdb": "%s", "data": { "size": 128, "at": { "0": "98 DE 95 32", "127": "01" } } })",
      kICreateFlash));
  EXPECT_EQ(nonZero.row[core::FlashId], "98DE9532");
  EXPECT_EQ(nonZero.row[core::FlashCount1], "");
  EXPECT_EQ(nonZero.row[core::FlashCount2], "");

  // A failed flash read keeps the vendor but yields no ID and posts no message at all.
  const auto failed = run(Format(R"({ "cdb": "%s", "fail": true })", kICreateFlash));
  EXPECT_EQ(failed.row[core::ControllerVendor], "iCreate");
  EXPECT_EQ(failed.row[core::FlashId], "");
  EXPECT_TRUE(failed.messages.empty());
}

// Recognised through the emulator with a row PID of 8261. The vendor cell gets the fixed text
// "(unknown)", and only model and flash messages are posted.
TEST(Dm8261ProbeTest, RecognisedControllerHasAnUnknownVendorAndModelDm8261) {
  const auto run = RunDevice(Emulator("dm8261", R"({ "flashId": "98 DE 95 32" })"),
                             {.vid = "1E3D", .pid = "8261"});
  EXPECT_EQ(run.row[core::ControllerVendor], "(unknown)");
  EXPECT_EQ(run.row[core::ControllerModel], "DM8261");
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
  EXPECT_EQ(run.messages, (std::vector<std::string>{"On E:\\ found the controller model -> DM8261",
                                                    "On E:\\ found the flash ID -> 98DE9532"}));
  // The three commands run in a fixed order with transfer lengths 36, 512 and 8.
  EXPECT_EQ(std::vector<std::string>(run.trace.end() - 3, run.trace.end()),
            (std::vector<std::string>{std::string(kDmCondition1) + " in 36",
                                      std::string(kDmCondition2) + " in 512",
                                      std::string(kDmFlash) + " in 8"}));
}

TEST(Dm8261ProbeTest, SwappedPairSideBySideOrTheChipName) {
  const auto vendor = [](const std::string& rules, const testing::RowSetup& setup) {
    return RunDevice(R"({ "scsi": [ )" + rules + " ] }", setup).row[core::ControllerVendor];
  };
  const auto second = [](const char* at) {
    return Format(R"({ "cdb": "%s", "data": { "size": 512, "at": %s } })", kDmCondition2, at);
  };
  // The swapped VID and PID ("3D 1E" then "25 60") side by side at offset 9 are recognised. The
  // same pair apart, at 9 and 40, is not, unlike the probe whose evidence may be spread out.
  EXPECT_EQ(vendor(second(R"({ "9": "3D 1E 25 60" })"), kIds), "(unknown)");
  EXPECT_EQ(vendor(second(R"({ "9": "3D 1E", "40": "25 60" })"), kIds), "");
  // The all-zero pair and an empty VID text never match, even where the bytes line up.
  EXPECT_EQ(vendor(second(R"({ "9": "00 00 00 00" })"), {.vid = "0000", .pid = "0000"}), "");
  EXPECT_EQ(vendor(second(R"({ "9": "3D 1E 25 60" })"), {.vid = "", .pid = "6025"}), "");
  // A first answer with the chip name at offset 0 is enough on its own, without the second answer.
  const std::string named =
      Format(R"({ "cdb": "%s", "data": { "size": 36, "ascii": { "0": "8261" } } })", kDmCondition1);
  EXPECT_EQ(vendor(named, kIds), "(unknown)");
}

TEST(Dm8261ProbeTest, FailedFlashIdLeavesItEmpty) {
  // scsiDefault makes every command without a rule fail, so only the first condition answer
  // succeeds. It names the chip at offset 16.
  const std::string device = Format(
      R"({ "scsiDefault": "fail", "scsi": [ { "cdb": "%s", "data": { "size": 36, "ascii": { "16": "DM8261" } } } ] })",
      kDmCondition1);
  const auto run = RunDevice(device, kIds);
  EXPECT_EQ(run.row[core::ControllerModel], "DM8261");
  EXPECT_EQ(run.row[core::FlashId], "");
  // The flash command is still sent after the model is found, and its failure is recorded as the
  // last trace entry.
  EXPECT_EQ(run.trace.back(), std::string(kDmFlash) + " in 8 fail");
}

}  // namespace
}  // namespace zentrova::probes
