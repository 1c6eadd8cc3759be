// Failed requests of the simulated machine: the reason a machine file
// gives, and the requests that fail whatever the rules say.

#include <gtest/gtest.h>

#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::AtaRequest;
using testing::MachineFromText;
using testing::ScsiRequest;

constexpr std::uint8_t kIn = scsi_block::kDataInDirection;
constexpr const char* kIdentify = "00 00 00 00 00 A0 EC";

// E: is backed by "flash", whose device-level failReason is not-supported. F: is backed by
// "plain", which gives no reason. No drive G: exists, so requests to G: have no device.
std::unique_ptr<SimMachine> Machine() {
  return MachineFromText(R"({
    "drives": [ { "root": "E:\\", "device": "flash" }, { "root": "F:\\", "device": "plain" } ],
    "devices": {
      "flash": { "failReason": "not-supported", "scsi": [
          { "cdb": "F0 00 00 00 00 00", "fail": true, "reason": "needs-privilege" },
          { "cdb": "F1 00 00 00 00 00", "fail": true },
          { "cdb": "12 00 00 00 24 00", "data": "00 80" } ] },
      "plain": { "scsi": [ { "cdb": "F0 00 00 00 00 00", "fail": true } ] } } })");
}

// The block is copied so the caller's request stays as built. Each call opens, sends and closes,
// so each send adds exactly one command record.
PassThroughResult SendScsi(SimMachine& m, char drive, const ScsiRequest& request,
                           std::size_t bufferSize = 64) {
  std::vector<std::uint8_t> buffer(bufferSize);
  std::vector<std::uint8_t> block = request.block;
  const Handle h = m.Open(std::string("\\\\.\\") + drive + ":", Access::kReadWrite);
  const PassThroughResult result = m.ScsiPassThrough(h, block, buffer);
  m.Close(h);
  return result;
}

// This mirrors SendScsi for ATA requests, with a fixed 512-byte buffer.
PassThroughResult SendAta(SimMachine& m, char drive, const AtaRequest& request) {
  std::vector<std::uint8_t> buffer(512);
  std::vector<std::uint8_t> block = request.block;
  const Handle h = m.Open(std::string("\\\\.\\") + drive + ":", Access::kReadWrite);
  const PassThroughResult result = m.AtaPassThrough(h, block, buffer);
  m.Close(h);
  return result;
}

// The sends run while the cases array is built, and a braced list is evaluated left to right. So
// Commands()[i] is the record of cases[i].
TEST(FailureReason, TheMachineFileSaysWhyAndTheRecordKeepsIt) {
  auto m = Machine();
  struct Case {
    const char* name;
    PassThroughResult result;
    std::optional<FailureReason> reason;
  };
  // A rule's own reason wins over the device's. A rule without a reason takes the device's
  // failReason. An ATA request to flash fails with the device's reason too. F: has no reason to
  // give. G: has no device, yet its failure is still recorded, with no reason.
  const Case cases[] = {
      {"rule's own reason", SendScsi(*m, 'E', ScsiRequest("F0 00 00 00 00 00", kIn, 8)),
       FailureReason::kNeedsPrivilege},
      {"device's reason for a rule without one",
       SendScsi(*m, 'E', ScsiRequest("F1 00 00 00 00 00", kIn, 8)), FailureReason::kNotSupported},
      {"device's reason for its failing ATA default",
       SendAta(*m, 'E', AtaRequest(kIdentify, ata_block::kFlagDataIn)),
       FailureReason::kNotSupported},
      {"no reason given", SendScsi(*m, 'F', ScsiRequest("F0 00 00 00 00 00", kIn, 8)),
       std::nullopt},
      {"no device", SendScsi(*m, 'G', ScsiRequest("F0 00 00 00 00 00", kIn, 8)), std::nullopt},
  };
  // This confirms that every send, including the one to a missing drive, left exactly one record.
  ASSERT_EQ(m->Commands().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(cases[i].result) << cases[i].name;
    EXPECT_EQ(cases[i].result.reason, cases[i].reason) << cases[i].name;
    EXPECT_FALSE(m->Commands()[i].ok) << cases[i].name;
    EXPECT_EQ(m->Commands()[i].reason, cases[i].reason) << cases[i].name;
  }
  // After a success, the record carries no reason at all.
  EXPECT_TRUE(SendScsi(*m, 'E', ScsiRequest("12 00 00 00 24 00", kIn, 36)));
  EXPECT_FALSE(m->Commands().back().reason);
}

// Each of these requests is rejected before any rule is consulted. That is why even flash's
// failReason is never attached.
TEST(FailureReason, BlocksThatCannotBeSentFailWhateverTheRules) {
  auto m = Machine();
  // The rule would answer both; an unknown direction and a transfer longer
  // than the buffer fail, and are still recorded.
  EXPECT_FALSE(SendScsi(*m, 'E', ScsiRequest("12 00 00 00 24 00", 7, 36)));
  // The requested transfer is 65 bytes against a 64-byte buffer.
  EXPECT_FALSE(SendScsi(*m, 'E', ScsiRequest("12 00 00 00 24 00", kIn, 65), 64));
  EXPECT_FALSE(
      SendAta(*m, 'E', AtaRequest(kIdentify, ata_block::kFlagDataIn | ata_block::kFlagDataOut)));
  const auto& c = m->Commands();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].direction, Direction::kNone);  // an unknown direction reads as none
  EXPECT_EQ(c[1].direction, Direction::kIn);
  EXPECT_EQ(c[1].transfer, 65u);
  // Since the block is not changed, its transferred field still reads the 65 bytes that were asked
  // for.
  EXPECT_EQ(c[1].transferred, 65u);  // the block is left as it was
  for (const CommandRecord& record : c) {
    EXPECT_FALSE(record.ok);
    EXPECT_FALSE(record.reason);
  }
}

// The reader refuses three things: a reason spelled in a form it does not know, a reason on a rule
// marked ok, and a reason given as a number.
TEST(FailureReason, ReasonsTheReaderRefuses) {
  const char* machines[] = {
      R"({ "devices": { "d": { "failReason": "needs root" } } })",
      R"({ "devices": { "d": { "scsi": [ { "cdb": "12", "ok": true, "reason": "io-error" } ] } } })",
      R"({ "devices": { "d": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "fail": true,
                                          "reason": 5 } ] } } })",
  };
  for (const char* text : machines) EXPECT_THROW(MachineFromText(text), MachineError) << text;
}

}  // namespace
}  // namespace zentrova::platform::sim
