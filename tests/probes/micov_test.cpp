// The Micov probe: the VID, PID and present-ID test, the IDs spread over
// even bytes, the FF fill that makes a silent flash command read FFFFFFFF,
// and the header fields its flash commands keep.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::Emulator;
using testing::RunDevice;

// Read as 512 bytes; the recognition evidence and the IDs' positions come from this block.
constexpr char kCondition[] = "D3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
constexpr char kFc1[] = "D6 00 90 08 00 00 01 00 00 00 00 00 00 00 00 00";
constexpr char kFc2[] = "D6 01 90 08 00 00 01 00 00 00 00 00 00 00 00 00";
constexpr char kFc3[] = "D6 02 90 08 00 00 01 00 00 00 00 00 00 00 00 00";
// Sent between FC3 and FC4. Like the FC commands it keeps the transfer length left by the command
// before it.
constexpr char kBeforeFc4[] = "00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00";
constexpr char kFc4[] = "D6 03 90 08 00 00 01 00 00 00 00 00 00 00 00 00";

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

// The last `n` trace entries; the trace must hold at least `n`.
std::vector<std::string> Tail(const testing::ProbeRun& run, std::size_t n) {
  return {run.trace.end() - static_cast<long>(n), run.trace.end()};
}

TEST(MicovProbeTest, OneChipGivesTheFlashIdAndBothCounts) {
  const auto run = RunDevice(Emulator("micov"), kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "Micov");
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::FlashCount1], "1");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  EXPECT_EQ(run.messages, (std::vector<std::string>{"On E:\\ found the controller -> Micov",
                                                    "On E:\\ found the flash ID -> 98DE9493"}));
  // FC1 sets 8 bytes; every later command keeps the transferred length
  // before it: FC2 finds no chip (0 bytes), and so on.
  EXPECT_EQ(Tail(run, 6), (std::vector<std::string>{
                              std::string(kCondition) + " in 512", std::string(kFc1) + " in 8",
                              std::string(kFc2) + " in 8", std::string(kFc3) + " in 0",
                              std::string(kBeforeFc4) + " in 0", std::string(kFc4) + " in 0"}));
}

// Two chips keep the first ID in the row but leave both count cells empty.
TEST(MicovProbeTest, ASecondChipLeavesTheCountsUnwritten) {
  const auto run =
      RunDevice(Emulator("micov", R"({ "flashIds": ["98DE9493", "98DE9493"] })"), kIds);
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.row[core::FlashCount2], "");
}

// The condition code is always answered with a 512-byte block, with `conditionAt` placing bytes at
// offsets. `more` adds rules after a comma only when it is non-empty.
std::string Device(const std::string& conditionAt, const std::string& more = "") {
  return Format(R"({ "scsi": [ { "cdb": "%s", "data": { "size": 512, "at": %s } }%s%s ] })",
                kCondition, conditionAt.c_str(), more.empty() ? "" : ", ", more.c_str());
}

TEST(MicovProbeTest, RecognitionNeedsVidPidAndAPresentId) {
  const auto vendor = [](const std::string& device, const testing::RowSetup& setup) {
    return RunDevice(device, setup).row[core::ControllerVendor];
  };
  // Recognition needs the marker at offset 4, the VID bytes swapped at 16 and the PID bytes
  // swapped at 40.
  EXPECT_EQ(vendor(Device(R"({ "4": "4D 49 43 56", "16": "3D 1E", "40": "25 60" })"), kIds),
            "Micov");
  // An all-FF or all-zero marker counts as no ID present, even with a matching VID and PID.
  EXPECT_EQ(vendor(Device(R"({ "4": "FF FF FF FF", "16": "3D 1E", "40": "25 60" })"), kIds), "");
  EXPECT_EQ(vendor(Device(R"({ "4": "00 00 00 00", "16": "3D 1E", "40": "25 60" })"), kIds), "");
  // Without the PID, or with an empty VID text in the row, the controller is not recognised.
  EXPECT_EQ(vendor(Device(R"({ "4": "4D 49 43 56", "16": "3D 1E" })"), kIds), "");
  EXPECT_EQ(vendor(Device(R"({ "4": "4D 49 43 56", "40": "25 60" })"), {.vid = "", .pid = "6025"}),
            "");
}

// The one condition answer that passes, reused by the tests below so that only the flash answers
// vary.
const std::string kRecognised = R"({ "4": "4D 49 43 56", "16": "3D 1E", "40": "25 60" })";

TEST(MicovProbeTest, IdsStandOnEvenBytes) {
  // The four ID bytes stand at offsets 0, 2, 4 and 6 with zeros between them, so "98 00 DE 00 95
  // 00 32 00" reads as 98DE9532.
  const auto run = RunDevice(
      Device(kRecognised, Format(R"({ "cdb": "%s", "data": "98 00 DE 00 95 00 32 00" })", kFc1)),
      kIds);
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
}

// A flash command that fails leaves the FF fill: FFFFFFFF, and the block
// keeps the requested length for the next command.
TEST(MicovProbeTest, FailedCommandsReadAsFf) {
  const std::string device = Format(
      R"({ "scsiDefault": "fail", "scsi": [ { "cdb": "%s", "data": { "size": 512, "at": %s } } ] })",
      kCondition, kRecognised.c_str());
  const auto run = RunDevice(device, kIds);
  EXPECT_EQ(run.row[core::FlashId], "FFFFFFFF");
  EXPECT_EQ(run.messages[1], "On E:\\ found the flash ID -> FFFFFFFF");
  // The FF-filled read still counts as one chip for FC1, so FlashCount1 is written.
  EXPECT_EQ(run.row[core::FlashCount1], "1");
  EXPECT_EQ(Tail(run, 5),
            (std::vector<std::string>{
                std::string(kFc1) + " in 8 fail", std::string(kFc2) + " in 8 fail",
                std::string(kFc3) + " in 8 fail", std::string(kBeforeFc4) + " in 8 fail",
                std::string(kFc4) + " in 8 fail"}));
}

TEST(MicovProbeTest, AnyLaterIdKeepsTheCountsUnwritten) {
  // FC1 answers, the command before FC4 fails, and FC4 has an answer ready. Yet FC4 still
  // transfers 0 bytes, so its ID never lands and the count stays 1.
  const std::string answers = Format(
      R"({ "cdb": "%s", "data": "98 00 DE 00 95 00 32 00" }, { "cdb": "%s", "fail": true },
         { "cdb": "%s", "data": "98 00 DE 00 95 00 32 00" })",
      kFc1, kBeforeFc4, kFc4);
  const auto run = RunDevice(Device(kRecognised, answers), kIds);
  // The failed command before FC4 leaves the transfer length at 0 (FC3 answered nothing).
  EXPECT_EQ(run.trace.back(), std::string(kFc4) + " in 0");
  EXPECT_EQ(run.row[core::FlashCount1], "1");

  // Here FC2, which transfers the 8 bytes FC1 left, reads a second ID, and both counts stay
  // unwritten.
  const std::string fc2Answers = Format(
      R"({ "cdb": "%s", "data": "98 00 DE 00 95 00 32 00" }, { "cdb": "%s", "data": "98 00 DE 00 95 00 32 00" })",
      kFc1, kFc2);
  const auto second = RunDevice(Device(kRecognised, fc2Answers), kIds);
  EXPECT_EQ(second.row[core::FlashCount1], "");
  EXPECT_EQ(second.row[core::FlashCount2], "");
}

}  // namespace
}  // namespace zentrova::probes
