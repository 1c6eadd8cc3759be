// ATA pass-through: task-file rules, flags, answer forms and defaults.

#include <gtest/gtest.h>

#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::AtaRequest;
using testing::MachineFromText;

constexpr std::uint16_t kIn = ata_block::kFlagDataIn;
constexpr std::uint16_t kOut = ata_block::kFlagDataOut;
const std::string kIdentify = "00 00 00 00 00 A0 EC";

// Builds a machine whose drive C: is backed by device d; the device's JSON is spliced in as given.
std::unique_ptr<SimMachine> Machine(const std::string& device) {
  return MachineFromText(R"({ "drives": [ { "root": "C:\\", "device": "d" } ],
                              "devices": { "d": )" +
                         device + "} }");
}

struct Sent {
  bool ok;
  AtaRequest request;
  std::vector<std::uint8_t> buffer;
};

// The buffer starts as 0xEE bytes, so tests can tell which bytes the device wrote. The request is
// returned too, because its block carries the status the device reported.
Sent Send(SimMachine& m, AtaRequest request, std::size_t bufferSize = 1024) {
  std::vector<std::uint8_t> buffer(bufferSize, 0xEE);
  const Handle h = m.Open("\\\\.\\C:", Access::kReadWrite);
  const bool ok = m.AtaPassThrough(h, request.block, buffer).ok;
  return {ok, std::move(request), std::move(buffer)};
}

TEST(AtaPassThrough, DataFillsAtMostTheFirst512Bytes) {
  auto m = Machine(R"({ "ata": [ { "taskFile": "00 00 00 00 00 A0 EC",
                                   "data": { "size": 600, "fill": "11", "words": { "217": 1 } } } ] })");
  // The data block has 600 bytes, but only the first 512 reach the buffer. Word 217 lands at bytes
  // 434 and 435 (217 × 2), low byte first; byte 511 holds the fill 0x11, and byte 512 keeps 0xEE.
  auto sent = Send(*m, AtaRequest(kIdentify, kIn, 1024));
  ASSERT_TRUE(sent.ok);
  EXPECT_EQ(sent.buffer[434], 0x01);
  EXPECT_EQ(sent.buffer[435], 0x00);
  EXPECT_EQ(sent.buffer[511], 0x11);
  EXPECT_EQ(sent.buffer[512], 0xEE);
  EXPECT_EQ(sent.request.Status() & ata_block::kStatusError, 0);
  const auto& record = m->Commands().back();
  EXPECT_EQ(record.kind, CommandRecord::Kind::kAta);
  EXPECT_EQ(record.drive, 'C');
  EXPECT_EQ(record.taskFile, testing::Bytes(kIdentify));
  EXPECT_EQ(record.direction, Direction::kIn);
  EXPECT_EQ(record.transfer, 1024u);
  EXPECT_EQ(record.timeout, 3u);
}

TEST(AtaPassThrough, FlagsNarrowTheMatchAndDataOutIsRecordedNotWritten) {
  auto m = Machine(R"({ "ata": [
      { "taskFile": "D6 01 E0 4F C2 A0 B0", "flags": "out", "ok": true },
      { "taskFile": "D6 01 E0 4F C2 A0 B0", "flags": "in", "fail": true } ] })");
  auto out = Send(*m, AtaRequest("D6 01 E0 4F C2 A0 B0", kOut, 512), 512);
  EXPECT_TRUE(out.ok);
  // A data-out send leaves the buffer untouched; the record keeps only a SHA-256 of the payload,
  // 64 hex characters.
  EXPECT_EQ(out.buffer, std::vector<std::uint8_t>(512, 0xEE));
  ASSERT_TRUE(m->Commands().back().payloadSha256);
  EXPECT_EQ(m->Commands().back().payloadSha256->size(), 64u);
  EXPECT_FALSE(Send(*m, AtaRequest("D6 01 E0 4F C2 A0 B0", kIn)).ok);
}

TEST(AtaPassThrough, DefaultsFailOrAbort) {
  const AtaRequest before(kIdentify, kIn);
  // With no rule and no ataDefault, the command fails and the request block stays as it was.
  auto failing = Machine(R"({})");
  auto sent = Send(*failing, before);
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.request.block, before.block);

  // With ataDefault set to "aborted", the call succeeds but sets the error bit in the status and
  // writes no data.
  auto aborting = Machine(R"({ "ataDefault": "aborted" })");
  auto aborted = Send(*aborting, before);
  EXPECT_TRUE(aborted.ok);
  EXPECT_NE(aborted.request.Status() & ata_block::kStatusError, 0);
  EXPECT_EQ(aborted.buffer, std::vector<std::uint8_t>(1024, 0xEE));
}

TEST(AtaPassThrough, TimesAppliesToAtaRules) {
  auto m =
      Machine(R"({ "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "times": 1, "ok": true } ] })");
  EXPECT_TRUE(Send(*m, AtaRequest(kIdentify, kIn)).ok);
  EXPECT_FALSE(Send(*m, AtaRequest(kIdentify, kIn)).ok);
}

}  // namespace
}  // namespace zentrova::platform::sim
