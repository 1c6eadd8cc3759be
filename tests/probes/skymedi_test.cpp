// The two Skymedi probes: the VID and PID tests (unswapped for USB 2.0,
// swapped for USB 3.0), the header fields their later commands keep, the
// model tables and the flash counts.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::Emulator;
using testing::RunDevice;

constexpr char kCondition[] = "C0 00 00 86 00 00 00 00 00 00";
constexpr char kModel[] = "CA 00 00 00 00 00 00 00 00 00";
constexpr char kFlash12[] = "C8 00 00 00 00 00 00 00 00 00 00 00";
constexpr char kUsb3Condition[] = "D4 00 00 00 00 01 00 00 00 00";
constexpr char kCb[] = "CB 00 00 00 00 00 00 00 00 00";
constexpr char kFlash10[] = "C8 00 00 00 00 00 00 00 00 00";

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

std::vector<std::string> Tail(const testing::ProbeRun& run, std::size_t n) {
  return {run.trace.end() - static_cast<long>(n), run.trace.end()};
}

TEST(SkymediProbeTest, RecognisedControllerGivesModelFlashIdAndCounts) {
  const auto run = RunDevice(
      Emulator("skymedi", R"({ "flashIds": ["98DE9532", "98DE9532", "98DE9532", "98DE9532"] })"),
      kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "Skymedi");
  EXPECT_EQ(run.row[core::ControllerModel], "SK6211BA");
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
  EXPECT_EQ(run.row[core::FlashCount1], "4");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  EXPECT_EQ(run.messages,
            (std::vector<std::string>{"On E:\\ found the controller -> Skymedi",
                                      "On E:\\ found the controller model -> SK6211BA",
                                      "On E:\\ found the flash ID -> 98DE9532"}));
  EXPECT_EQ(Tail(run, 3), (std::vector<std::string>{std::string(kCondition) + " in 512",
                                                    std::string(kModel) + " in 512",
                                                    std::string(kFlash12) + " in 512"}));
}

std::string Device(const std::string& condition, const std::string& more = "") {
  return Format(R"({ "scsi": [ { "cdb": "%s", "data": %s }%s%s ] })", kCondition, condition.c_str(),
                more.empty() ? "" : ", ", more.c_str());
}

TEST(SkymediProbeTest, UnswappedVidAndPidTextsAreSearchedAsText) {
  const auto vendor = [](const std::string& condition, const testing::RowSetup& setup) {
    return RunDevice(Device(condition), setup).row[core::ControllerVendor];
  };
  EXPECT_EQ(vendor(R"({ "size": 512, "at": { "8": "1E 3D", "40": "60 25" } })", kIds), "Skymedi");
  // "1E3D" straddling the bytes E1 E3 D0.
  EXPECT_EQ(vendor(R"({ "size": 512, "at": { "8": "E1 E3 D0", "40": "60 25" } })", kIds),
            "Skymedi");
  EXPECT_EQ(vendor(R"({ "size": 512, "at": { "8": "1E 3D" } })", kIds), "");
  // An empty VID or PID text never matches, even in an answer of zero bytes.
  EXPECT_EQ(vendor(R"({ "size": 512, "at": { "8": "1E 3D" } })", {.vid = "1E3D"}), "");
  EXPECT_EQ(vendor(R"({ "size": 512 })", {.pid = "0000"}), "");
  EXPECT_EQ(vendor(R"({ "size": 512 })", {}), "");
}

// The model command keeps the CDB length, the direction and, as its
// transfer length, what the condition code returned.
TEST(SkymediProbeTest, ModelCommandKeepsTheHeader) {
  const auto run = RunDevice(Device(R"({ "size": 36, "at": { "8": "1E 3D 60 25" } })"), kIds);
  EXPECT_EQ(Tail(run, 3), (std::vector<std::string>{std::string(kCondition) + " in 512",
                                                    std::string(kModel) + " in 36",
                                                    std::string(kFlash12) + " in 512"}));
  // The model command answered nothing: the empty model is still announced.
  EXPECT_EQ(run.row[core::ControllerModel], "");
  EXPECT_EQ(run.messages[1], "On E:\\ found the controller model -> ");
}

TEST(SkymediProbeTest, ModelCodes) {
  struct Case {
    const char* code;
    const char* model;
  };
  for (const Case& c : {Case{"16 03 08 01", "SK6281AA"}, Case{"28 06 02 00", "SK6211BA"},
                        Case{"28 07 02 00", "SK6213AA"}, Case{"12 26 11 02", "SK6226"},
                        Case{"16 03 11 09", ""}, Case{"55 53 42 43", ""}}) {
    const auto run =
        RunDevice(Emulator("skymedi", Format(R"({ "modelCode": "%s" })", c.code)), kIds);
    EXPECT_EQ(run.row[core::ControllerModel], c.model) << c.code;
  }
}

TEST(SkymediProbeTest, FlashCounts) {
  struct Case {
    const char* answer;
    const char* flashId;
    const char* count1;
    const char* count2;
  };
  const Case cases[] = {
      // All zero: the IDs at 16 and 24 equal the absent ID at 0.
      {R"({ "size": 512 })", "00000000", "2", "1"},
      {R"({ "size": 512, "at": { "0": "98DE9532", "6": "98DE9532", "16": "98DE9532", "24": "98DE9532" } })",
       "98DE9532", "4", "1"},
      {R"({ "size": 512, "at": { "0": "98DE9532", "6": "45DE9532", "0x1FF": "01" } })",
       "98DE9532_45DE9532", "1", "0"},
  };
  for (const Case& c : cases) {
    const auto run = RunDevice(Device(R"({ "size": 512, "at": { "8": "1E 3D 60 25" } })",
                                      Format(R"({ "cdb": "%s", "data": %s })", kFlash12, c.answer)),
                               kIds);
    EXPECT_EQ(run.row[core::FlashId], c.flashId) << c.answer;
    EXPECT_EQ(run.row[core::FlashCount1], c.count1) << c.answer;
    EXPECT_EQ(run.row[core::FlashCount2], c.count2) << c.answer;
  }
  const auto failed = RunDevice(Device(R"({ "size": 512, "at": { "8": "1E 3D 60 25" } })",
                                       Format(R"({ "cdb": "%s", "fail": true })", kFlash12)),
                                kIds);
  EXPECT_EQ(failed.row[core::FlashId], "");
  EXPECT_EQ(failed.row[core::FlashCount1], "");
  EXPECT_EQ(failed.row[core::FlashCount2], "");
}

// A failed condition code is decoded from the zero fill; a drive without
// VID and PID texts that fails everything is not taken for a Skymedi disk.
TEST(SkymediProbeTest, FailedConditionCodeMatchesZeroFields) {
  const std::string failing = R"({ "scsiDefault": "fail" })";
  EXPECT_EQ(RunDevice(failing, {.vid = "0000", .pid = "0000"}).row[core::ControllerVendor],
            "Skymedi");
  EXPECT_EQ(RunDevice(failing, kIds).row[core::ControllerVendor], "");
  const auto blank = RunDevice(failing, {});
  EXPECT_EQ(blank.row[core::ControllerVendor], "");
  EXPECT_EQ(blank.row[core::FlashId], "");
}

const testing::RowSetup kUsb3Ids{.vid = "1E3D", .pid = "6221"};

TEST(SkymediUsb3ProbeTest, RecognisedControllerGivesModelFlashIdAndCounts) {
  const auto run = RunDevice(Emulator("skymedi-usb3"), kUsb3Ids);
  EXPECT_EQ(run.row[core::ControllerVendor], "Skymedi");
  EXPECT_EQ(run.row[core::ControllerModel], "SK6221");
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::FlashCount1], "2");
  EXPECT_EQ(run.row[core::FlashCount2], "0");
  EXPECT_EQ(run.messages.size(), 3u);
  EXPECT_EQ(Tail(run, 4),
            (std::vector<std::string>{std::string(kUsb3Condition) + " in 512",
                                      std::string(kModel) + " in 512", std::string(kCb) + " in 512",
                                      std::string(kFlash10) + " in 512"}));
}

// A recognised USB 3.0 device; its model commands return 512 bytes unless
// `more` answers them first.
std::string Usb3Device(const std::string& more) {
  return Format(
      R"({ "scsi": [ { "cdb": "%s", "data": { "size": 512, "at": { "8": "3D 1E 21 62" } } }, %s,
                               { "cdb": "%s", "data": { "size": 512 } }, { "cdb": "%s", "data": { "size": 512 } } ] })",
      kUsb3Condition, more.c_str(), kModel, kCb);
}

// Every command after the first keeps the header: each transfer length is
// what the command before it returned.
TEST(SkymediUsb3ProbeTest, LaterCommandsKeepTheHeader) {
  const auto run = RunDevice(
      Usb3Device(
          Format(R"({ "cdb": "%s", "data": "12 21 00 00" }, { "cdb": "%s", "data": "00 00 42" })",
                 kModel, kCb)),
      kUsb3Ids);
  EXPECT_EQ(Tail(run, 4),
            (std::vector<std::string>{std::string(kUsb3Condition) + " in 512",
                                      std::string(kModel) + " in 512", std::string(kCb) + " in 4",
                                      std::string(kFlash10) + " in 3"}));
  // Code B is bytes 2 and 3; byte 3 was not returned.
  EXPECT_EQ(run.row[core::ControllerModel], "");
  EXPECT_EQ(run.messages[1], "On E:\\ found the controller model -> ");
}

TEST(SkymediUsb3ProbeTest, SwappedVidMustBeUsable) {
  const std::string device = Format(
      R"({ "scsi": [ { "cdb": "%s", "data": { "size": 512, "fill": "FF", "at": { "8": "00 00 21 62" } } } ] })",
      kUsb3Condition);
  EXPECT_EQ(RunDevice(device, {.vid = "0000", .pid = "6221"}).row[core::ControllerVendor], "");
  EXPECT_EQ(RunDevice(device, {.vid = "FFFF", .pid = "6221"}).row[core::ControllerVendor], "");
  EXPECT_EQ(RunDevice(device, {.vid = "", .pid = "6221"}).row[core::ControllerVendor], "");
}

TEST(SkymediUsb3ProbeTest, OccurrenceCounts) {
  struct Case {
    const char* answer;
    const char* flashId;
    const char* count1;
    const char* count2;  // "-": not written
  };
  const Case cases[] = {
      // After FF FF the ID starts at byte 2; its occurrence at position 4 counts.
      {R"({ "size": 512, "at": { "0": "FF FF 98 DE 95 32" } })", "98DE9532", "1", "0"},
      // An occurrence at position 0 never counts.
      {R"({ "size": 512, "at": { "0": "98 DE 95 32" } })", "98DE9532", "0", "1"},
      // The device part DE9532 occurs at 2, 10 and 18, less the one full ID counted.
      {R"({ "size": 512, "at": { "0": "98 DE 95 32 98 DE 95 32 45 DE 95 32" } })", "98DE9532", "1",
       "2"},
      {R"({ "size": 512, "at": { "0": "FF FF 98 FF FF FF" } })", "98FFFFFF", "1", "-"},
      // Hits overlap: the search goes on two characters after each.
      {R"({ "size": 512 })", "00000000", "508", "-"},
  };
  for (const Case& c : cases) {
    const auto run = RunDevice(
        Usb3Device(Format(R"({ "cdb": "%s", "data": %s })", kFlash10, c.answer)), kUsb3Ids);
    EXPECT_EQ(run.row[core::FlashId], c.flashId) << c.answer;
    EXPECT_EQ(run.row[core::FlashCount1], c.count1) << c.answer;
    EXPECT_EQ(run.row[core::FlashCount2], std::string(c.count2) == "-" ? "" : c.count2) << c.answer;
  }
}

}  // namespace
}  // namespace zentrova::probes
