// The AlcorMP probe: either condition code recognises the controller, the
// flash ID message comes before the presence test, and the two counts.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::Emulator;
using testing::RunDevice;

// kCode2 is the second condition command, and it is sent again after the flash ID command. Its
// 512-byte answer is where the firmware is read.
constexpr char kCode1[] = "9A";
constexpr char kCode2[] = "FA 0E 00 00 00 00 00 00";
constexpr char kFlashId[] = "FA 00 00 00 00 00 00 00 00 00 00 00";

// These are the drive row's VID and PID, given to every run in this file.
const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

TEST(AlcorMpProbeTest, RecognisedControllerGivesFlashIdCountsAndFirmware) {
  // The emulator's firmware bytes "12 34" reach the row as the text "1234".
  const auto run = RunDevice(Emulator("alcormp", R"({ "firmware": "12 34" })"), kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "AlcorMP");
  EXPECT_EQ(run.row[core::ControllerModel], "");
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::FlashCount1], "2");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  EXPECT_EQ(run.row[core::ControllerFirmware], "1234");
  EXPECT_EQ(run.messages,
            (std::vector<std::string>{"On E:\\ found the controller -> AlcorMP",
                                      "On E:\\ found the flash ID -> 98DE9493",
                                      "On E:\\ found the controller firmware->1234"}));
  // A one-byte CDB, then the second condition code sent twice around the
  // flash ID.
  EXPECT_EQ(std::vector<std::string>(run.trace.end() - 4, run.trace.end()),
            (std::vector<std::string>{"9A in 512", std::string(kCode2) + " in 512",
                                      std::string(kFlashId) + " in 512",
                                      std::string(kCode2) + " in 512"}));
}

// The device answers only the two condition commands. Each answer is 512 bytes with the given
// bytes set at decimal offsets, and the function returns the vendor the probe writes.
std::string VendorWith(const std::string& code1, const std::string& code2) {
  const std::string device = Format(
      R"({ "scsi": [ { "cdb": "%s", "data": { "size": 512, "at": %s } },
                     { "cdb": "%s", "data": { "size": 512, "at": %s } } ] })",
      kCode1, code1.c_str(), kCode2, code2.c_str());
  return RunDevice(device, kIds).row[core::ControllerVendor];
}

TEST(AlcorMpProbeTest, EitherConditionCodeSuffices) {
  // One pattern sits in the first command's answer at offsets 6 and 11, the other in the second's
  // at 16, 32, 48 and 64. Changing the last byte of either one loses recognition.
  const std::string a1a2 = R"({ "6": "A1", "11": "A2" })";
  const std::string john = R"({ "16": "4A", "32": "4F", "48": "48", "64": "4E" })";
  EXPECT_EQ(VendorWith(a1a2, "{}"), "AlcorMP");
  EXPECT_EQ(VendorWith("{}", john), "AlcorMP");
  EXPECT_EQ(VendorWith(R"({ "6": "A1", "11": "A3" })", "{}"), "");
  EXPECT_EQ(VendorWith("{}", R"({ "16": "4A", "32": "4F", "48": "48", "64": "4F" })"), "");
}

TEST(AlcorMpProbeTest, FlashIdCounts) {
  struct Case {
    const char* at;  // the flash ID answer over an FF fill
    const char* flashId;
    const char* count1;
    const char* count2;
  };
  // Each answer sets IDs at offsets 0, 8, 16, 32 and 48 over FF bytes. A different present ID at 8
  // is joined to the first with "_", while an all-zero one at 8 is not.
  const Case cases[] = {
      {R"({ "0": "98DE9532", "8": "98DE9532", "16": "98DE9532", "32": "98DE9532", "48": "98DE9532" })",
       "98DE9532", "2", "4"},
      {R"({ "0": "98DE9532", "8": "45DE9532" })", "98DE9532_45DE9532", "1", "1"},
      {R"({ "0": "98DE9532" })", "98DE9532", "1", "1"},
      // The ID at 8 is not present: not joined.
      {R"({ "0": "98DE9532", "8": "00000000" })", "98DE9532", "1", "1"},
  };
  for (const Case& c : cases) {
    // The first command answers with the offset-6/11 pattern, so the probe recognises the
    // controller and goes on to ask for the flash ID.
    const std::string device = Format(
        R"({ "scsi": [ { "cdb": "9A", "data": { "size": 512, "at": { "6": "A1", "11": "A2" } } },
                              { "cdb": "%s", "data": { "size": 512, "fill": "FF", "at": %s } } ] })",
        kFlashId, c.at);
    const auto run = RunDevice(device, kIds);
    EXPECT_EQ(run.row[core::FlashId], c.flashId) << c.at;
    EXPECT_EQ(run.row[core::FlashCount1], c.count1) << c.at;
    EXPECT_EQ(run.row[core::FlashCount2], c.count2) << c.at;
  }
}

TEST(AlcorMpProbeTest, AbsentFlashIdIsAnnouncedButNotWritten) {
  // The flash ID answer sets no bytes, and the third entry puts firmware bytes at offset 6 of the
  // repeated kCode2 answer.
  const std::string device = Format(
      R"({ "scsi": [ { "cdb": "9A", "data": { "size": 512, "at": { "6": "A1", "11": "A2" } } },
                     { "cdb": "%s", "data": { "size": 512 } },
                     { "cdb": "%s", "data": { "size": 512, "at": { "6": "12 34" } } } ] })",
      kFlashId, kCode2);
  const auto run = RunDevice(device, kIds);
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.row[core::FlashCount2], "");
  EXPECT_EQ(run.row[core::ControllerFirmware], "1234");
  // The all-zero ID still produces the second message, right after the controller message, even
  // though no field is written.
  EXPECT_EQ(run.messages[1], "On E:\\ found the flash ID -> 00000000");
}

TEST(AlcorMpProbeTest, FailedFlashIdAndFirmwareLeaveTheirFieldsEmpty) {
  const std::string device = Format(
      R"({ "scsiDefault": "fail", "scsi": [
             { "cdb": "9A", "data": { "size": 512, "at": { "6": "A1", "11": "A2" } } } ] })");
  const auto run = RunDevice(device, kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "AlcorMP");
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_EQ(run.row[core::ControllerFirmware], "");
  // Unlike the all-zero answer, a failed flash ID command produces no flash ID message.
  EXPECT_EQ(run.messages, (std::vector<std::string>{"On E:\\ found the controller -> AlcorMP"}));
  EXPECT_EQ(run.trace.back(),
            std::string(kCode2) + " in 512 fail");  // the firmware command is sent
}

}  // namespace
}  // namespace zentrova::probes
