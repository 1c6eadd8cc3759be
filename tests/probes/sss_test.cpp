// The SSS probe: the "SDS" test, the chip code table, and the program
// download that the flash ID needs, which is sent only with the user's
// code image.

#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/sim/sha256.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::AllImages;
using testing::Emulator;
using testing::RunDevice;

// Each trace entry is a command text followed by its direction and length, as in kInquiry + " in
// 45", so these constants are matched against the trace by prefix.
constexpr char kInquiry[] = "12 00 00 00 38 00 00 00 00 00 00 00 00 00 00 00";
constexpr char kChipCode[] = "FF 02 00 00 00 00 00 00 00 00 00 00";
constexpr char kDownload[] = "FF 50 00 00 00 00 00 00 00 00 00 00";
constexpr char kFlashId[] = "FF 03 68 00 00 00 00 00 00 00 00 00";
constexpr char kClose1[] = "FF 2B 00 00 00 00 00 00 00 00 00 00";
constexpr char kClose2[] = "FF 1D 00 00 00 00 00 00 00 00 00 00";

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

// The trace from the SSS inquiry on.
std::vector<std::string> SssTrace(const testing::ProbeRun& run) {
  // Scans for the first entry that starts with the inquiry and returns it with everything after
  // it, which drops whatever the harness sent before this probe; if the inquiry never appears, the
  // result is empty.
  for (std::size_t i = 0; i < run.trace.size(); ++i) {
    if (run.trace[i].starts_with(kInquiry)) return {run.trace.begin() + i, run.trace.end()};
  }
  return {};
}

// With the image set, the probe sends the full six-command sequence and reports vendor, model and
// flash ID.
TEST(SssProbeTest, WithTheImageTheFlashIdIsReadAfterTheDownload) {
  const ImageSet images = AllImages();
  // The emulator's flashId is given with blanks; the row and the message carry it without them, as
  // "98DE9532".
  const auto run = RunDevice(Emulator("sss", R"({ "chipCode": "0xB2", "flashId": "98 DE 95 32" })"),
                             kIds, images);
  EXPECT_EQ(run.row[core::ControllerVendor], "SSS");
  EXPECT_EQ(run.row[core::ControllerModel], "SSS6691-B2");
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
  EXPECT_EQ(run.messages,
            (std::vector<std::string>{"On E:\\ found the controller -> SSS",
                                      "On E:\\ found the controller model -> SSS6691-B2",
                                      "On E:\\ found the flash ID -> 98DE9532"}));
  // The order is fixed: inquiry, chip code, the 4096-byte download going out, the 512-byte flash
  // ID read, then two closing commands that move no data.
  EXPECT_EQ(SssTrace(run),
            (std::vector<std::string>{
                std::string(kInquiry) + " in 45", std::string(kChipCode) + " in 16",
                std::string(kDownload) + " out 4096", std::string(kFlashId) + " in 512",
                std::string(kClose1) + " in 0", std::string(kClose2) + " in 0"}));
  // Exactly the user's image is what the controller receives.
  const auto& download = run.commands[run.commands.size() - 4];
  // The download is fourth from the end of run.commands because the flash ID read and the two
  // closing commands follow it.
  EXPECT_EQ(download.payloadSha256, platform::sim::Sha256Hex(*images.Get(ImageKind::kSss)));
}

// Without an ImageSet argument nothing is downloaded, so the flash ID stays empty, yet the chip
// code still yields the model.
TEST(SssProbeTest, WithoutTheImageNothingIsDownloadedAndTheProbeEndsAfterTheModel) {
  const auto run = RunDevice(Emulator("sss"), kIds);
  EXPECT_EQ(run.row[core::ControllerModel], "SSS6691-B2");
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_EQ(SssTrace(run), (std::vector<std::string>{std::string(kInquiry) + " in 45",
                                                     std::string(kChipCode) + " in 16"}));
}

// Each chip code maps to a model; a code the table lacks, such as 0xB8 or 0x00, yields the code
// text without its "0x". For 0xB7 and 0xB9 no download or flash commands follow even with the
// images present.
TEST(SssProbeTest, ChipCodeTable) {
  struct Case {
    const char* code;
    const char* model;
    bool flashCommands;
  };
  const Case cases[] = {
      {"0xB0", "SSS6690-B0", true}, {"0xB3", "SSS6691-B3", true},  {"0xB5", "SSS6692-B5", true},
      {"0xB6", "TC58NC669X", true}, {"0xB7", "SSS6697-B7", false}, {"0xB9", "SSS6696-B9", false},
      {"0xA1", "SSS6677-A1", true}, {"0xA7", "SSS6677-A7", true},  {"0x91", "SSS6677A", true},
      {"0x87", "SSS6675", true},    {"0xB8", "B8", true},          {"0x00", "00", true},
  };
  const ImageSet images = AllImages();
  for (const Case& c : cases) {
    const auto run =
        RunDevice(Emulator("sss", Format(R"({ "chipCode": "%s" })", c.code)), kIds, images);
    EXPECT_EQ(run.row[core::ControllerModel], c.model) << c.code;
    // Six entries is the full sequence of the first test; two is the inquiry and the chip code
    // alone.
    EXPECT_EQ(SssTrace(run).size(), c.flashCommands ? 6u : 2u) << c.code;
  }
}

// Builds an emulator script with one rule answering the inquiry with 45 bytes, whose ascii texts
// sit at the given byte offsets; extra rules are joined with a comma only when present, so the
// JSON stays valid.
std::string Device(const std::string& inquiryText, const std::string& more = "") {
  return Format(R"({ "scsi": [ { "cdb": "%s", "data": { "size": 45, "ascii": %s } }%s%s ] })",
                kInquiry, inquiryText.c_str(), more.empty() ? "" : ", ", more.c_str());
}

// The vendor is SSS only when "SDS" occurs at some position past 0 of the character text.
TEST(SssProbeTest, SdsMustStandPastTheFirstCharacter) {
  EXPECT_EQ(RunDevice(Device(R"({ "0": "SDS" })"), kIds).row[core::ControllerVendor], "");
  // Zero bytes are left out of the character text, so "SDS" at byte 8 after
  // zeros still stands at position 0.
  EXPECT_EQ(RunDevice(Device(R"({ "8": "SDS" })"), kIds).row[core::ControllerVendor], "");
  // Byte 0 is zero and dropped, so the text is "xSDS" and "SDS" stands at position 1.
  EXPECT_EQ(RunDevice(Device(R"({ "1": "xSDS" })"), kIds).row[core::ControllerVendor], "SSS");
  // The text is "SDSSDS"; the second occurrence, at position 3, is enough for a match.
  EXPECT_EQ(RunDevice(Device(R"({ "0": "SDS", "8": "SDS" })"), kIds).row[core::ControllerVendor],
            "SSS");
}

TEST(SssProbeTest, FailuresAfterTheMatch) {
  const ImageSet images = AllImages();
  // The chip code answer "87" resolves to SSS6675 in the table above.
  const std::string chip = Format(R"({ "cdb": "%s", "data": "87" })", kChipCode);
  const auto fail = [](const char* cdb) { return Format(R"({ "cdb": "%s", "fail": true })", cdb); };

  // When the chip code read fails, the vendor found by the inquiry stays and the model is empty;
  // the trace ends at the failed read, with no download even though images are given.
  const auto noChip = RunDevice(Device(R"({ "1": "xSDS" })", fail(kChipCode)), kIds, images);
  EXPECT_EQ(noChip.row[core::ControllerVendor], "SSS");
  EXPECT_EQ(noChip.row[core::ControllerModel], "");
  EXPECT_EQ(SssTrace(noChip).size(), 2u);

  const auto noDownload =
      RunDevice(Device(R"({ "1": "xSDS" })", chip + ", " + fail(kDownload)), kIds, images);
  EXPECT_EQ(noDownload.row[core::ControllerModel], "SSS6675");
  // The three entries are the inquiry, the chip code and the failed download.
  EXPECT_EQ(SssTrace(noDownload).size(), 3u);  // nothing after the failed download

  // An "ok" rule answers the download with no data, so the probe goes on to the failing flash ID
  // read.
  const auto noFlash = RunDevice(
      Device(R"({ "1": "xSDS" })",
             chip + Format(R"(, { "cdb": "%s", "ok": true }, )", kDownload) + fail(kFlashId)),
      kIds, images);
  EXPECT_EQ(noFlash.row[core::FlashId], "");
  EXPECT_EQ(SssTrace(noFlash).size(), 6u);  // the closing commands still follow

  // The flash ID is bytes 1 to 4 of the answer.
  const auto id =
      RunDevice(Device(R"({ "1": "xSDS" })",
                       chip + Format(R"(, { "cdb": "%s", "ok": true }, )", kDownload) +
                           Format(R"({ "cdb": "%s", "data": "00 98 DE 95 32" })", kFlashId)),
                kIds, images);
  // Byte 0 of the answer is skipped, so "00 98 DE 95 32" gives "98DE9532".
  EXPECT_EQ(id.row[core::FlashId], "98DE9532");
}

}  // namespace
}  // namespace zentrova::probes
