// A run recorded through RecordingPlatform, written as a machine file and
// read back by the simulated backend, answers every call as the recorded
// machine did.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "platform/hex_text.h"
#include "support/machine.h"
#include "support/platform_transcript.h"
#include "support/requests.h"
#include "usb/usb_walk.h"

namespace zentrova::platform::capture {
namespace {

using testing::kRichMachine;
using testing::Transcript;

TEST(CaptureReplay, TheMachineFileAnswersEveryCallAsTheRecordedMachineDid) {
  auto original = testing::MachineFromText(kRichMachine);
  RecordingPlatform recorder(*original);
  const std::string recorded = Transcript(recorder).Of();
  const std::string file = MachineJson(recorder.Captured()).dump(2);

  auto replayed = sim::SimMachine::FromText(file, "capture.json");
  EXPECT_EQ(Transcript(*replayed).Of(), recorded) << file;
  // The same requests, in the same order, with the same results.
  const auto& a = recorder.Commands();
  const auto& b = replayed->Commands();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].drive, b[i].drive) << i;
    EXPECT_EQ(a[i].ok, b[i].ok) << i;
    EXPECT_EQ(a[i].transferred, b[i].transferred) << i;
    EXPECT_EQ(a[i].payloadSha256, b[i].payloadSha256) << i;
  }
}

TEST(CaptureReplay, RepeatedRequestsWithChangingAnswersBecomeLimitedRules) {
  auto original = testing::MachineFromText(kRichMachine);
  RecordingPlatform recorder(*original);
  Transcript(recorder).Of();
  const auto file = MachineJson(recorder.Captured());
  const auto& rules = file["devices"]["disk1"]["scsi"];
  // 06 05 failed twice, then answered: a rule of two failures, then one
  // that answers every later request (with the whole buffer the device
  // claimed to fill).
  std::vector<nlohmann::ordered_json> inquiry;
  for (const auto& r : rules) {
    if (r["cdb"] == "06 05 00 00 00 00 00 00 00 00 00 01") inquiry.push_back(r);
  }
  ASSERT_EQ(inquiry.size(), 2u);
  EXPECT_EQ(inquiry[0]["times"], 2);
  EXPECT_EQ(inquiry[0]["fail"], true);
  EXPECT_FALSE(inquiry[1].contains("times"));
  EXPECT_TRUE(inquiry[1]["data"].get<std::string>().starts_with("50 68 49 73 4F 6E"));
  // Serial numbers stay in the file.
  EXPECT_EQ(file["drives"][0]["descriptor"]["serial"], "AA01");
  EXPECT_EQ(file["drives"][1]["openVolume"], false);
  EXPECT_FALSE(file["drives"][1].contains("device"));  // nothing was sent through it
}

}  // namespace
}  // namespace zentrova::platform::capture

namespace zentrova::platform::capture {
namespace {

std::vector<std::string> WalkOf(Platform& platform) {
  usb::UsbState state;
  core::Diagnostics diagnostics;
  return usb::WalkUsbDevices(state, platform, diagnostics);
}

// The walk stops at its deepest hub and never asks the name of the hub
// below it, nor can a hub whose name fails be opened: the capture keeps
// both as hubs, so the replay lists what the walk listed, no more.
TEST(CaptureReplay, AWalkReplaysItsListHubsItDidNotEnterIncluded) {
  auto device = [](int n) {
    return R"({ "device": { "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x0001", "idProduct": "0x)" +
           std::to_string(1000 + n) + R"(" } } })";
  };
  std::string ports = device(usb::kMaxHubDepth + 2);
  for (int depth = usb::kMaxHubDepth + 1; depth >= 1; --depth) {
    ports = device(depth) + R"(, { "hub": { "name": "HUB)" + std::to_string(depth) +
            R"(", "ports": [ )" + ports + " ] } }";
  }
  const std::string machine = R"({ "format": "zentrova-machine/1", "drives": [],
    "usb": { "hostControllers": [ { "number": 0, "rootHub": { "name": "ROOT", "ports": [ )" +
                              ports + " ] } } ] } }";
  auto original = testing::MachineFromText(machine);
  RecordingPlatform recorder(*original);
  const std::vector<std::string> walked = WalkOf(recorder);
  ASSERT_EQ(walked.size(), static_cast<std::size_t>(usb::kMaxHubDepth + 1));

  const std::string file = MachineJson(recorder.Captured()).dump(2);
  auto replayed = sim::SimMachine::FromText(file, "capture.json");
  EXPECT_EQ(WalkOf(*replayed), walked) << file;
}

}  // namespace
}  // namespace zentrova::platform::capture

namespace zentrova::platform::capture {
namespace {

// The status an ATA request left in its block, sent on C:.
std::uint8_t AtaStatusOf(Platform& platform, const std::string& taskFile) {
  testing::AtaRequest request(taskFile, ata_block::kFlagDataIn);
  std::vector<std::uint8_t> buffer(512, 0);
  const Handle h = platform.Open("\\\\.\\C:", Access::kReadWrite);
  platform.AtaPassThrough(h, request.block, buffer);
  platform.Close(h);
  return request.Status();
}

// A command the device aborted (the request succeeded, status 51h) is
// captured as an aborted answer, not as an answer that left the buffer as
// it was: the replay aborts it too.
TEST(CaptureReplay, AnAbortedAtaCommandReplaysAborted) {
  auto original = testing::MachineFromText(R"({ "drives": [ { "root": "C:\\", "device": "d" } ],
    "devices": { "d": { "ata": [ { "taskFile": "D0 01 01 4F C2 B0 B0", "status": "aborted" } ] } } })");
  RecordingPlatform recorder(*original);
  recorder.LogicalDriveStrings();  // the capture keeps the drives listed
  EXPECT_EQ(AtaStatusOf(recorder, "D0 01 01 4F C2 B0 B0"), ata_block::kStatusAborted);
  const auto file = MachineJson(recorder.Captured());
  const auto& rule = file["devices"]["drive-C"]["ata"][0];
  EXPECT_EQ(rule["status"], "aborted") << file.dump(2);
  auto replayed = sim::SimMachine::FromText(file.dump(), "capture.json");
  EXPECT_EQ(AtaStatusOf(*replayed, "D0 01 01 4F C2 B0 B0"), ata_block::kStatusAborted);
}

}  // namespace
}  // namespace zentrova::platform::capture
