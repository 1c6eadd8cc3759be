// The codec of the two request blocks: what every backend reads from a
// block, when a request can be sent, and what a completed request leaves.

#include "platform/request_codec.h"

#include <gtest/gtest.h>

#include "platform/hex_text.h"
#include "support/requests.h"

namespace zentrova::platform {
namespace {

namespace sb = scsi_block;
namespace ab = ata_block;
using testing::Bytes;

// The buffer length that IsSendable and the Decode*Request calls check each transfer against.
constexpr std::size_t kBuffer = 512;

TEST(RequestCodec, ScsiBlocksThatCanAndCannotBeSent) {
  struct Case {
    const char* name;
    const char* cdb;
    std::uint8_t dataIn;
    std::uint32_t transfer;
    std::optional<Direction> direction;
    bool sendable;
  };
  const Case cases[] = {
      {"data-in", "12 00 00 00 24 00", sb::kDataInDirection, 36, Direction::kIn, true},
      {"data-out", "2A 00 00 00 00 00 00 00 01 00", sb::kDataOut, 512, Direction::kOut, true},
      {"no data", "00 00 00 00 00 00", sb::kNoData, 0, Direction::kNone, true},
      {"one-byte vendor CDB", "9A", sb::kDataInDirection, 512, Direction::kIn, true},
      {"transfer of the whole buffer", "28 00 00 00 00 00 00 00 01 00", sb::kDataInDirection, 512,
       Direction::kIn, true},
      {"transfer longer than the buffer", "28 00 00 00 00 00 00 00 02 00", sb::kDataInDirection,
       1024, Direction::kIn, false},
      {"no-data request longer than the buffer", "00 00 00 00 00 00", sb::kNoData, 4096,
       Direction::kNone, false},
      {"DataIn naming no direction", "12 00 00 00 24 00", 3, 36, std::nullopt, false},
      {"DataIn 0xFF", "12 00 00 00 24 00", 0xFF, 0, std::nullopt, false},
      {"5-byte CDB", "12 00 00 00 24", sb::kDataInDirection, 36, Direction::kIn, false},
  };
  // Every block is built with a timeout of 7. DecodeScsiBlock must succeed even for blocks that
  // cannot be sent, since it only reads fields; sendability is decided separately.
  for (const Case& c : cases) {
    const testing::ScsiRequest request(c.cdb, c.dataIn, c.transfer, 7);
    const auto fields = DecodeScsiBlock(request.block);
    ASSERT_TRUE(fields) << c.name;
    EXPECT_EQ(SpacedHex(fields->cdb()), c.cdb) << c.name;
    EXPECT_EQ(fields->direction(), c.direction) << c.name;
    EXPECT_EQ(fields->transferLength, c.transfer) << c.name;
    EXPECT_EQ(fields->timeoutSeconds, 7u) << c.name;
    // A transfer equal to kBuffer, 512, is accepted, and 1024 is not. A no-data request is refused
    // as well when its length exceeds the buffer.
    EXPECT_EQ(IsSendable(*fields, kBuffer), c.sendable) << c.name;
    // DecodeScsiRequest gives a value exactly when IsSendable is true, for every case here.
    EXPECT_EQ(DecodeScsiRequest(request.block, kBuffer).has_value(), c.sendable) << c.name;
  }
}

TEST(RequestCodec, AtaBlocksThatCanAndCannotBeSent) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    std::uint32_t transfer;
    std::optional<Direction> direction;
    bool sendable;
  };
  const Case cases[] = {
      {"identify", ab::kFlagDataIn, 512, Direction::kIn, true},
      {"write log", ab::kFlagDataOut, 512, Direction::kOut, true},
      {"non-data", 0, 0, Direction::kNone, true},
      {"48-bit read", ab::kFlagDataIn | ab::kFlag48Bit, 512, Direction::kIn, true},
      {"both directions", ab::kFlagDataIn | ab::kFlagDataOut, 512, std::nullopt, false},
      {"transfer longer than the buffer", ab::kFlagDataIn, 1024, Direction::kIn, false},
  };
  for (const Case& c : cases) {
    // The task file bytes are the same in every case; only the flags and the transfer length vary.
    const testing::AtaRequest request("00 01 02 03 04 A0 EC", c.flags, c.transfer);
    const auto fields = DecodeAtaBlock(request.block);
    ASSERT_TRUE(fields) << c.name;
    EXPECT_EQ(fields->current, (TaskFile{0x00, 0x01, 0x02, 0x03, 0x04, 0xA0, 0xEC})) << c.name;
    // Setting both data flags gives no direction, and such a block is refused.
    EXPECT_EQ(fields->direction(), c.direction) << c.name;
    EXPECT_EQ(IsSendable(*fields, kBuffer), c.sendable) << c.name;
    EXPECT_EQ(DecodeAtaRequest(request.block, kBuffer).has_value(), c.sendable) << c.name;
  }
}

TEST(RequestCodec, ShortBlocksDecodeToNothing) {
  // A block one byte shorter than kSize decodes to nothing, as does an empty one.
  EXPECT_FALSE(DecodeScsiBlock(std::vector<std::uint8_t>(sb::kSize - 1)));
  EXPECT_FALSE(DecodeAtaBlock(std::vector<std::uint8_t>(ab::kSize - 1)));
  EXPECT_FALSE(DecodeScsiRequest({}, kBuffer));
}

TEST(RequestCodec, EncodingGivesTheBlockTheCoreFills) {
  const testing::ScsiRequest scsi("06 05 00 00 00 00 00 00 00 00 00 01", sb::kDataInDirection, 1024,
                                  10);
  // The target is prefilled with 0xCC, so any byte that EncodeScsiBlock failed to write would show
  // up as a mismatch.
  std::vector<std::uint8_t> block(sb::kSize, 0xCC);
  EncodeScsiBlock(*DecodeScsiBlock(scsi.block), block);
  EXPECT_EQ(block, scsi.block);

  testing::AtaRequest ata("D6 01 E0 4F C2 A0 B0", ab::kFlagDataOut | ab::kFlag48Bit);
  // A nonzero byte in the previous task file checks that the registers of 48-bit commands also
  // survive a decode and encode.
  ata.block[ab::kPreviousTaskFile + 2] = 0x12;
  std::vector<std::uint8_t> ataBlock(ab::kSize, 0xCC);
  EncodeAtaBlock(*DecodeAtaBlock(ata.block), ataBlock);
  EXPECT_EQ(ataBlock, ata.block);

  // Bytes beyond CdbLength travel too: a backend sees the block as it is.
  testing::ScsiRequest stale("12 00 00 00 24 00", sb::kDataInDirection, 36);
  stale.block[sb::kCdb + 9] = 0x99;
  const auto fields = DecodeScsiBlock(stale.block);
  // Byte 9 lies beyond the 6-byte CDB but is still kept in cdbBytes; cdb() returns only CdbLength
  // bytes.
  EXPECT_EQ(fields->cdbBytes[9], 0x99);
  EXPECT_EQ(fields->cdb().size(), 6u);
}

TEST(RequestCodec, OutcomeGoesWhereTheSystemLeavesIt) {
  testing::ScsiRequest request("12 00 00 00 24 00", sb::kDataInDirection, 36);
  const auto sense = Bytes("70 00 05 00 00 00 00 0A 00 00 00 00 20 00 00 00 00 00");
  // The outcome is written into the block itself: the transferred count, the SCSI status, the
  // sense bytes in the sense area, and their length.
  WriteScsiOutcome(request.block, {.transferred = 0, .scsiStatus = 2, .sense = sense});
  EXPECT_EQ(ReadScsiOutcome(request.block).transferred, 0u);
  EXPECT_EQ(ReadScsiOutcome(request.block).scsiStatus, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(request.block.begin() + sb::kSenseArea,
                                      request.block.begin() + sb::kSenseArea + 18),
            sense);
  EXPECT_EQ(request.block[sb::kSenseInfoLength], 18);

  // More sense than the block asked for is cut; no sense leaves it alone.
  const std::vector<std::uint8_t> longSense(40, 0xAB);
  WriteScsiOutcome(request.block, {.transferred = 0, .scsiStatus = 2, .sense = longSense});
  // The block's sense length stays 18, so 40 bytes of sense are cut to 18 and the byte just after
  // the area stays zero.
  EXPECT_EQ(request.block[sb::kSenseInfoLength], 18);
  EXPECT_EQ(request.block[sb::kSenseArea + 18], 0x00);
  WriteScsiOutcome(request.block, {.transferred = 36, .scsiStatus = 0});
  EXPECT_EQ(ReadScsiOutcome(request.block).transferred, 36u);
  // An outcome with no sense leaves the earlier sense bytes in place; the sense area is not
  // cleared.
  EXPECT_EQ(request.block[sb::kSenseArea], 0xAB);

  // A sense offset inside the header is not written through.
  testing::ScsiRequest badOffset("12 00 00 00 24 00", sb::kDataInDirection, 36);
  // The sense offset is pointed at kCdb, inside the header. Everything from there to the end of
  // the block must be left exactly as before.
  WriteLe32(badOffset.block, sb::kSenseInfoOffset, sb::kCdb);
  const auto before = badOffset.block;
  WriteScsiOutcome(badOffset.block, {.transferred = 36, .scsiStatus = 0, .sense = longSense});
  EXPECT_EQ(std::vector<std::uint8_t>(badOffset.block.begin() + sb::kCdb, badOffset.block.end()),
            std::vector<std::uint8_t>(before.begin() + sb::kCdb, before.end()));

  testing::AtaRequest ata("00 00 00 00 00 A0 EC", ab::kFlagDataIn);
  // The registers go into the current task file: the error at kError, and the status where
  // Status() reads it.
  WriteAtaOutcome(ata.block, TaskFile{0x04, 0, 0, 0, 0, 0xA0, 0x51});
  EXPECT_EQ(ata.Status(), 0x51);
  EXPECT_EQ(ata.block[ab::kCurrentTaskFile + ab::kError], 0x04);
}

}  // namespace
}  // namespace zentrova::platform
