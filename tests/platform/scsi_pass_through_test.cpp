// SCSI pass-through: how rules match, how each answer form lands in the
// request block and buffer, and what the command record keeps.

#include <gtest/gtest.h>

#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::Bytes;
using testing::MachineFromText;
using testing::ScsiRequest;

// Short names for the three values of the request block's direction byte, passed to ScsiRequest as
// its second argument.
constexpr std::uint8_t kIn = scsi_block::kDataInDirection;
constexpr std::uint8_t kOut = scsi_block::kDataOut;
constexpr std::uint8_t kNone = scsi_block::kNoData;

// Builds a machine in which drive E: is bound to device "d", whose JSON is spliced in from the
// argument, and drive F: has no device at all; the no-device test sends on 'F' to reach that case.
std::unique_ptr<SimMachine> Machine(const std::string& device) {
  return MachineFromText(R"({ "format": "zentrova-machine/1",
    "drives": [ { "root": "E:\\", "device": "d" }, { "root": "F:\\" } ],
    "devices": { "d": )" +
                         device + "} }");
}

// The outcome of one pass-through: the call's result, the request as the simulator left its block,
// and the buffer after the call.
struct Sent {
  bool ok;
  ScsiRequest request;
  std::vector<std::uint8_t> buffer;
};

// Opens the volume handle of the drive with read-write access, sends one request and closes the
// handle again. The buffer is pre-filled (0xEE by default) so that any byte the simulator did not
// write still shows that fill. The request is taken by value, so a caller's copy keeps its block
// as built; the fail test compares against it.
Sent Send(SimMachine& m, ScsiRequest request, std::size_t bufferSize = 64,
          std::uint8_t bufferFill = 0xEE, char drive = 'E') {
  std::vector<std::uint8_t> buffer(bufferSize, bufferFill);
  const Handle h = m.Open(std::string("\\\\.\\") + drive + ":", Access::kReadWrite);
  const bool ok = m.ScsiPassThrough(h, request.block, buffer).ok;
  m.Close(h);
  return {ok, std::move(request), std::move(buffer)};
}

TEST(ScsiPassThrough, DataIsCopiedUpToTheTransferLengthAndReportedShort) {
  auto m = Machine(R"({ "scsi": [ { "cdb": "12 00 00 00 24 00", "data": "01 02 03 04" } ] })");
  // Transfer 2 of 4 bytes: only two copied, two reported.
  auto cut = Send(*m, ScsiRequest("12 00 00 00 24 00", kIn, 2));
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.request.Transferred(), 2u);
  // The third byte is checked too: it must still hold the 0xEE fill, proving nothing past the
  // transfer length was written.
  EXPECT_EQ(std::vector<std::uint8_t>(cut.buffer.begin(), cut.buffer.begin() + 3),
            Bytes("01 02 EE"));
  // Transfer 36 of 4 bytes: reported short, the rest of the buffer untouched.
  auto shortAnswer = Send(*m, ScsiRequest("12 00 00 00 24 00", kIn, 36));
  ASSERT_TRUE(shortAnswer.ok);
  EXPECT_EQ(shortAnswer.request.Transferred(), 4u);
  EXPECT_EQ(shortAnswer.request.Status(), 0);
  // Index 4 is the first byte after the rule's four data bytes, so it must still be fill.
  EXPECT_EQ(shortAnswer.buffer[4], 0xEE);
}

// Each case is traced through the three rules in order. At 512, rule 1 is skipped because it wants
// data-out, and rule 2 matches, giving BB. At 16, rule 2 is skipped on its transfer, and rule 3
// gives CC. A CDB with one byte changed, or of another length, matches no rule and gets the
// default check condition.
TEST(ScsiPassThrough, RuleMatchesWholeCdbOfTheRequestsLengthAndNarrowingKeys) {
  auto m = Machine(R"({ "scsi": [
      { "cdb": "28 00 00 00 00 00 00 00 01 00", "direction": "out", "data": "AA" },
      { "cdb": "28 00 00 00 00 00 00 00 01 00", "transfer": 512, "data": "BB" },
      { "cdb": "28 00 00 00 00 00 00 00 01 00", "data": "CC" } ] })");
  struct Case {
    std::string cdb;
    std::uint32_t transfer;
    std::optional<std::uint8_t> first;  // nothing: check condition
  };
  const Case cases[] = {
      {"28 00 00 00 00 00 00 00 01 00", 512, 0xBB},
      {"28 00 00 00 00 00 00 00 01 00", 16, 0xCC},
      {"28 00 00 00 00 00 00 00 02 00", 16, std::nullopt},        // one byte differs
      {"28 00 00 00 00 00 00 00 01 00 00 00", 16, std::nullopt},  // 12-byte CDB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cdb + " transfer " + std::to_string(c.transfer));
    // A 600-byte buffer, so that the 512-byte transfer fits in it.
    auto sent = Send(*m, ScsiRequest(c.cdb, kIn, c.transfer), 600);
    ASSERT_TRUE(sent.ok);
    if (c.first) {
      EXPECT_EQ(sent.buffer[0], *c.first);
    } else {
      // Status 2 is check condition, the default answer when no rule matches.
      EXPECT_EQ(sent.request.Status(), 2);
    }
  }
}

// The request's CDB length is six, so the byte at offset six lies outside it. It is neither
// compared with the rule nor kept in the record.
TEST(ScsiPassThrough, BytesBeyondCdbLengthDoNotTakePartInMatching) {
  auto m = Machine(R"({ "scsi": [ { "cdb": "00 00 00 00 00 00", "ok": true } ] })");
  ScsiRequest request("00 00 00 00 00 00", kNone, 0);
  request.block[scsi_block::kCdb + 6] = 0x99;  // stale byte of an earlier, longer CDB
  EXPECT_EQ(Send(*m, request).request.Status(), 0);
  EXPECT_EQ(m->Commands().back().cdb, Bytes("00 00 00 00 00 00"));
}

// The first rule answers only twice. From the third request on, it is passed over and the second
// rule answers, giving statuses 2, 2, 0, 0.
TEST(ScsiPassThrough, TimesLetsLaterMatchesFallThrough) {
  auto m = Machine(R"({ "scsi": [
      { "cdb": "00 00 00 00 00 00", "times": 2, "status": "check-condition" },
      { "cdb": "00 00 00 00 00 00", "ok": true } ] })");
  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) {
    statuses.push_back(Send(*m, ScsiRequest("00 00 00 00 00 00", kNone, 0)).request.Status());
  }
  EXPECT_EQ(statuses, (std::vector<int>{2, 2, 0, 0}));
}

// Data-in: the rule holds two bytes but reports 36, so buffer[2] keeps its fill. Data-out: 100 is
// reported although 512 were requested.
TEST(ScsiPassThrough, TransferredOverridesTheReportedLength) {
  auto m = Machine(R"({ "scsi": [
      { "cdb": "12 00 00 00 24 00", "data": "01 02", "transferred": 36 },
      { "cdb": "2A 00 00 00 00 00 00 00 01 00", "ok": true, "transferred": 100 } ] })");
  auto in = Send(*m, ScsiRequest("12 00 00 00 24 00", kIn, 36));
  EXPECT_EQ(in.request.Transferred(), 36u);
  EXPECT_EQ(in.buffer[2], 0xEE);
  EXPECT_EQ(
      Send(*m, ScsiRequest("2A 00 00 00 00 00 00 00 01 00", kOut, 512), 512).request.Transferred(),
      100u);
}

// An "ok" answer reports zero bytes for data-in and the full requested length for data-out.
TEST(ScsiPassThrough, OkReportsTheRequestedLengthForDataOutAndZeroOtherwise) {
  auto m = Machine(R"({ "scsi": [ { "cdb": "00 00 00 00 00 00", "ok": true },
                                   { "cdb": "2A 00 00 00 00 00 00 00 01 00", "ok": true } ] })");
  EXPECT_EQ(Send(*m, ScsiRequest("00 00 00 00 00 00", kIn, 8)).request.Transferred(), 0u);
  auto out = Send(*m, ScsiRequest("2A 00 00 00 00 00 00 00 01 00", kOut, 4), 4, 0x5A);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.request.Transferred(), 4u);
  EXPECT_EQ(out.buffer, Bytes("5A 5A 5A 5A"));  // data-out: the buffer is never written
}

// The second CDB matches no rule, so it reaches the "fail" default. Both must fail without
// touching the block or the buffer, and the record must still show the 36 bytes requested.
TEST(ScsiPassThrough, FailLeavesBlockAndBufferExactlyAsTheyWere) {
  auto m = Machine(R"({ "scsi": [ { "cdb": "12 00 00 00 24 00", "fail": true } ],
                        "scsiDefault": "fail" })");
  for (const char* cdb : {"12 00 00 00 24 00", "A1 00 00 00 00 00 00 00 00 00 00 00"}) {
    SCOPED_TRACE(cdb);
    const ScsiRequest before(cdb, kIn, 36);
    auto sent = Send(*m, before);
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.request.block, before.block);
    EXPECT_EQ(sent.buffer, std::vector<std::uint8_t>(64, 0xEE));
    EXPECT_FALSE(m->Commands().back().ok);
    EXPECT_EQ(m->Commands().back().transferred, 36u);
  }
}

// With no rules, the default answer sets status 2 and fills the sense area: response code 0x70,
// sense key 5 in the low nibble, additional length 10. Nothing is transferred and the buffer stays
// all fill.
TEST(ScsiPassThrough, CheckConditionGivesIllegalRequestSense) {
  auto m = Machine(R"({ "scsi": [] })");  // the default answer
  auto sent = Send(*m, ScsiRequest("A1 08 2E 00 01 00 00 00 00 EC 00 00", kIn, 512), 512);
  ASSERT_TRUE(sent.ok);
  const auto& b = sent.request.block;
  EXPECT_EQ(sent.request.Status(), 2);
  EXPECT_EQ(sent.request.Transferred(), 0u);
  EXPECT_EQ(b[scsi_block::kSenseArea], 0x70);
  EXPECT_EQ(b[scsi_block::kSenseArea + 2] & 0x0F, 5);
  EXPECT_EQ(b[scsi_block::kSenseArea + 7], 10);  // additional length of an 18-byte sense
  EXPECT_EQ(sent.buffer, std::vector<std::uint8_t>(512, 0xEE));
}

// Four requests fail in four ways: a query-access handle, an invalid handle, a drive with no
// device, and a 5-byte CDB. Each is still recorded. Requests whose handle names no drive are
// recorded with drive '?'.
TEST(ScsiPassThrough, RequestsThatReachNoDeviceFailAndAreStillRecorded) {
  auto m = Machine(R"({})");
  ScsiRequest request("00 00 00 00 00 00", kNone, 0);
  std::vector<std::uint8_t> buffer(4);
  const Handle query = m->Open("\\\\.\\E:", Access::kQuery);
  ASSERT_NE(query, kInvalidHandle);
  EXPECT_FALSE(m->ScsiPassThrough(query, request.block, buffer));  // not the volume handle
  EXPECT_FALSE(m->ScsiPassThrough(kInvalidHandle, request.block, buffer));
  EXPECT_FALSE(Send(*m, request, 4, 0, 'F').ok);      // drive without device
  ScsiRequest badLength("00 00 00 00 00", kNone, 0);  // 5-byte CDB
  EXPECT_FALSE(Send(*m, badLength).ok);
  ASSERT_EQ(m->Commands().size(), 4u);
  EXPECT_EQ(m->Commands()[0].drive, '?');
  EXPECT_EQ(m->Commands()[1].drive, '?');
  EXPECT_EQ(m->Commands()[2].drive, 'F');
  EXPECT_EQ(m->Commands()[3].drive, 'E');
  for (const auto& c : m->Commands()) EXPECT_FALSE(c.ok);
}

// The fourth ScsiRequest argument is the timeout the record keeps. A data rule of "size" 1024
// fills and reports all 1024 bytes. A payload hash is recorded for the data-out request and not
// for the data-in one; here it is the hash of the three bytes 0x61.
TEST(ScsiPassThrough, RecordKeepsWhatWasSent) {
  auto m = Machine(R"({ "scsi": [ { "cdb": "06 05 00 00 00 00 00 00 00 00 00 01",
                                     "data": { "size": 1024 } },
                                   { "cdb": "2A 00 00 00 00 00 00 00 01 00", "ok": true } ] })");
  Send(*m, ScsiRequest("06 05 00 00 00 00 00 00 00 00 00 01", kIn, 1024, 10), 1024);
  Send(*m, ScsiRequest("2A 00 00 00 00 00 00 00 01 00", kOut, 3, 20), 3, 0x61);  // "aaa"
  Send(*m, ScsiRequest("00 00 00 00 00 00", kNone, 0, 5));
  const auto& c = m->Commands();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].drive, 'E');
  EXPECT_EQ(c[0].kind, CommandRecord::Kind::kScsi);
  EXPECT_EQ(c[0].cdb, Bytes("06 05 00 00 00 00 00 00 00 00 00 01"));
  EXPECT_EQ(c[0].direction, Direction::kIn);
  EXPECT_EQ(c[0].transfer, 1024u);
  EXPECT_EQ(c[0].timeout, 10u);
  EXPECT_TRUE(c[0].ok);
  EXPECT_EQ(c[0].transferred, 1024u);
  EXPECT_FALSE(c[0].payloadSha256);
  EXPECT_EQ(c[1].direction, Direction::kOut);
  EXPECT_EQ(c[1].payloadSha256, "9834876dcfb05cb167a5c24953eba58c4ac89b1adf57f28f2f9d09af107ee8f0");
  EXPECT_EQ(c[2].direction, Direction::kNone);
  EXPECT_EQ(c[2].timeout, 5u);
  EXPECT_TRUE(c[2].ok);  // check condition is a successful request
}

// With every open flag false, the drive refuses a volume handle for every access mode tried.
TEST(ScsiPassThrough, VolumeHandleOnlyWhenTheDriveAllowsIt) {
  auto m = MachineFromText(R"({ "drives": [ { "root": "E:\\", "openVolume": false,
                                              "openQuery": false, "openEject": false } ] })");
  for (Access a : {Access::kQuery, Access::kReadWrite, Access::kNone}) {
    EXPECT_EQ(m->Open("\\\\.\\E:", a), kInvalidHandle);
  }
}

}  // namespace
}  // namespace zentrova::platform::sim
