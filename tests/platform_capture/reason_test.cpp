// The recorder keeps the reason the inner backend gave for a failure, in
// the command trace and in the captured machine's rules.

#include <gtest/gtest.h>

#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::capture {
namespace {

// F0's rule has no reason of its own, so the device's failReason applies; F1's own reason takes
// its place. The device number is queried before the commands, and the captured rules are looked
// up under "disk1", matching deviceNumber 1.
TEST(CaptureReason, TheInnerBackendsReasonIsRecordedAndWritten) {
  auto inner = testing::MachineFromText(R"({
    "drives": [ { "root": "E:\\", "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
                  "device": "d" } ],
    "devices": { "d": { "failReason": "needs-privilege", "scsi": [
      { "cdb": "F0 00 00 00 00 00", "fail": true },
      { "cdb": "F1 00 00 00 00 00", "fail": true, "reason": "io-error" } ] } } })");
  RecordingPlatform recorder(*inner);
  recorder.LogicalDriveStrings();
  const Handle query = recorder.Open("\\\\.\\E:", Access::kQuery);
  recorder.GetDeviceNumber(query);
  const Handle h = recorder.Open("\\\\.\\E:", Access::kReadWrite);
  std::vector<std::uint8_t> buffer(16);
  for (const char* cdb : {"F0 00 00 00 00 00", "F1 00 00 00 00 00"}) {
    testing::ScsiRequest request(cdb, scsi_block::kDataInDirection, 16);
    EXPECT_FALSE(recorder.ScsiPassThrough(h, request.block, buffer));
  }
  ASSERT_EQ(recorder.Commands().size(), 2u);
  EXPECT_EQ(recorder.Commands()[0].reason, FailureReason::kNeedsPrivilege);
  EXPECT_EQ(recorder.Commands()[1].reason, FailureReason::kIoError);

  const auto machine = MachineJson(recorder.Captured());
  const auto rules = machine["devices"]["disk1"]["scsi"];
  ASSERT_EQ(rules.size(), 2u) << machine.dump();
  EXPECT_EQ(rules[0]["fail"], true);
  EXPECT_EQ(rules[0]["reason"], "needs-privilege");
  EXPECT_EQ(rules[1]["reason"], "io-error");
}

}  // namespace
}  // namespace zentrova::platform::capture
