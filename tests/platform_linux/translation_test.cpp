// The 80-byte and 40-byte request blocks as SG_IO commands, and what comes
// back written into the blocks.

#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/ata_translation.h"
#include "platform/linux/scsi_translation.h"
#include "platform/request_blocks.h"

namespace zentrova::platform::linux_backend {
namespace {

namespace sb = scsi_block;
namespace ab = ata_block;

// Buffer size given to every decode that is not testing the buffer bound; the refusal cases that
// test it pass 512 instead.
constexpr std::size_t kBuffer = 65546;

// Builds an SCSI block whose CDB length comes from the vector size. It asks for 24 bytes of sense
// and points the sense offset at the block's own sense area, where WriteBackScsi later copies
// sense.
std::vector<std::uint8_t> ScsiBlock(std::vector<std::uint8_t> cdb, std::uint8_t dataIn,
                                    std::uint32_t length, std::uint32_t seconds = 10) {
  std::vector<std::uint8_t> b(sb::kSize, 0);
  WriteLe16(b, sb::kLength, sb::kHeaderLength);
  b[sb::kCdbLength] = static_cast<std::uint8_t>(cdb.size());
  b[sb::kSenseInfoLength] = 24;
  b[sb::kDataIn] = dataIn;
  WriteLe32(b, sb::kDataTransferLength, length);
  WriteLe32(b, sb::kTimeOutValue, seconds);
  WriteLe32(b, sb::kSenseInfoOffset, sb::kSenseArea);
  std::copy(cdb.begin(), cdb.end(), b.begin() + sb::kCdb);
  return b;
}

// Builds an ATA block whose length field is the full block size and whose time-out is 3 seconds;
// an empty previous task file leaves those bytes zero.
std::vector<std::uint8_t> AtaBlock(std::uint16_t flags, std::uint32_t length,
                                   std::vector<std::uint8_t> taskFile,
                                   std::vector<std::uint8_t> previous = {}) {
  std::vector<std::uint8_t> b(ab::kSize, 0);
  WriteLe16(b, ab::kLength, ab::kSize);
  WriteLe16(b, ab::kAtaFlags, flags);
  WriteLe32(b, ab::kDataTransferLength, length);
  WriteLe32(b, ab::kTimeOutValue, 3);
  std::copy(taskFile.begin(), taskFile.end(), b.begin() + ab::kCurrentTaskFile);
  std::copy(previous.begin(), previous.end(), b.begin() + ab::kPreviousTaskFile);
  return b;
}

TEST(ScsiTranslation, DirectionLengthAndTimeout) {
  struct Case {
    std::uint8_t dataIn;
    std::uint32_t length;
    Direction direction;
    std::uint32_t sgLength;
  };
  // Each row gives the direction byte and length sent, then the direction and transfer length
  // expected. The no-data row drops its 512 to 0, and the last row shows that a zero length turns
  // a data-in request into one with no transfer.
  for (const Case& c :
       {Case{sb::kDataInDirection, 1024, Direction::kIn, 1024},
        Case{sb::kDataOut, 512, Direction::kOut, 512}, Case{sb::kNoData, 512, Direction::kNone, 0},
        Case{sb::kDataInDirection, 0, Direction::kNone, 0}}) {
    const auto command =
        DecodeScsiBlock(ScsiBlock({0x06, 0x05, 0, 0, 0, 0}, c.dataIn, c.length), kBuffer);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->direction, c.direction) << int(c.dataIn) << " " << c.length;
    EXPECT_EQ(command->transferLength, c.sgLength);
    EXPECT_EQ(command->cdbLength, 6);
    EXPECT_EQ(command->cdb[1], 0x05);
    // The 10-second time-out set by ScsiBlock comes back in milliseconds: 10 × 1000 = 10000.
    EXPECT_EQ(command->timeoutMs, 10000u);
  }
}

TEST(ScsiTranslation, RefusesBlocksItCannotSendSafely) {
  // A five-byte CDB is refused; the next line's six-byte CDB fails only because of its direction
  // byte.
  EXPECT_FALSE(DecodeScsiBlock(ScsiBlock({0x12, 0, 0, 0, 36}, sb::kDataInDirection, 36), kBuffer));
  // A direction byte of 3 matches none of kDataInDirection, kDataOut or kNoData, so the block is
  // refused.
  EXPECT_FALSE(DecodeScsiBlock(ScsiBlock({0x12, 0, 0, 0, 36, 0}, 3, 36), kBuffer));
  // A transfer longer than the buffer would let the device write past it.
  EXPECT_FALSE(DecodeScsiBlock(ScsiBlock({0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 1, 4096), 512));
  // A zero-filled 40-byte block has no header length or CDB length set, and it is refused.
  EXPECT_FALSE(DecodeScsiBlock(std::vector<std::uint8_t>(40, 0), kBuffer));
  // Converting seconds to milliseconds saturates: 0xFFFFFFFF seconds times 1000 would overflow 32
  // bits, so the result is held at 0xFFFFFFFF.
  EXPECT_EQ(TimeoutMs(0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(ScsiTranslation, CompletedTellsAdapterFailuresFromDeviceStatus) {
  struct Case {
    std::uint16_t host, driver;
    bool completed;
  };
  // Every row carries CHECK CONDITION, so completion depends only on the adapter side. Host 0 with
  // driver 0 or kDriverSense counts as completed; a nonzero host status, or either other driver
  // code, does not.
  for (const Case& c :
       {Case{0, 0, true}, Case{0, kDriverSense, true}, Case{1, 0, false}, Case{2, 0, false},
        Case{3, 0, false}, Case{8, 0, false}, Case{0, 0x06, false}, Case{0, 0x04, false}}) {
    SgOutcome o;
    o.hostStatus = c.host;
    o.driverStatus = c.driver;
    o.scsiStatus = kScsiCheckCondition;
    EXPECT_EQ(Completed(o), c.completed) << c.host << "/" << c.driver;
  }
}

TEST(ScsiTranslation, WriteBackReportsTransferredStatusAndSense) {
  // A 12-byte CDB that asks for 512 bytes in.
  auto block = ScsiBlock({0x06, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, sb::kDataInDirection, 512);
  const auto command = DecodeScsiBlock(block, kBuffer);
  ASSERT_TRUE(command);
  SgOutcome o;
  o.scsiStatus = kScsiCheckCondition;
  // With 476 bytes left untransferred, the length written back is 512 − 476 = 36.
  o.residual = 476;
  o.sense = std::vector<std::uint8_t>(40, 0xAB);  // more than the block asked for
  o.sense[0] = 0x70;
  WriteBackScsi(block, *command, o);
  EXPECT_EQ(ReadLe32(block, sb::kDataTransferLength), 36u);
  EXPECT_EQ(block[sb::kScsiStatus], kScsiCheckCondition);
  // Sense is cut to the 24 bytes the block asked for. Byte 23 holds the copied 0xAB, byte 24 stays
  // zero, and the length asked for is left unchanged.
  EXPECT_EQ(block[sb::kSenseArea], 0x70);
  EXPECT_EQ(block[sb::kSenseArea + 23], 0xAB);
  EXPECT_EQ(block[sb::kSenseArea + 24], 0x00);
  EXPECT_EQ(block[sb::kSenseInfoLength], 24);

  o.residual = 9999;  // a device claiming more than was asked
  WriteBackScsi(block, *command, o);
  // A residual above the 512 requested does not wrap around: the transferred length is clamped to
  // 0.
  EXPECT_EQ(ReadLe32(block, sb::kDataTransferLength), 0u);
}

TEST(AtaTranslation, CdbFieldsAgreeWithTheTransfer) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    std::uint32_t length;
    std::vector<std::uint8_t> taskFile;
    std::vector<std::uint8_t> cdb;
    Direction direction;
  };
  // The smart write log row shows where the task file lands. Bytes 0 to 4 go to CDB bytes 4, 6, 8,
  // 10 and 12, and bytes 5 and 6 go to CDB bytes 13 and 14. CDB bytes 1 and 2 differ with the
  // direction.
  const Case cases[] = {
      {"identify",
       ab::kFlagDataIn,
       512,
       {0, 0, 0, 0, 0, 0xA0, 0xEC},
       {0x85, 0x08, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0xEC, 0},
       Direction::kIn},
      {"smart write log",
       ab::kFlagDataOut,
       512,
       {0xD6, 1, 0xE0, 0x4F, 0xC2, 0xA0, 0xB0},
       {0x85, 0x0A, 0x06, 0, 0xD6, 0, 1, 0, 0xE0, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0},
       Direction::kOut},
      {"non-data",
       0,
       512,
       {0xDA, 0, 0, 0x4F, 0xC2, 0xA0, 0xB0},
       {0x85, 0x06, 0x20, 0, 0xDA, 0, 0, 0, 0, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0},
       Direction::kNone},
  };
  for (const Case& c : cases) {
    const auto command = DecodeAtaBlock(AtaBlock(c.flags, c.length, c.taskFile), kBuffer);
    ASSERT_TRUE(command) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(command->cdb.begin(), command->cdb.end()), c.cdb) << c.name;
    EXPECT_EQ(command->cdbLength, 16) << c.name;
    EXPECT_EQ(command->direction, c.direction) << c.name;
    // The non-data row sends a length of 512 yet expects no transfer, so the length is ignored
    // when no direction flag is set.
    EXPECT_EQ(command->transferLength, c.direction == Direction::kNone ? 0u : c.length);
    // The 3 seconds set by AtaBlock, in milliseconds.
    EXPECT_EQ(command->timeoutMs, 3000u);
  }
}

TEST(AtaTranslation, ExtendedCommandsCarryThePreviousTaskFile) {
  // With the 48-bit flag set, each previous task file byte fills the CDB byte just before its
  // current one. Previous byte 2 (0x20) lands in CDB byte 7, ahead of current byte 2 (0x10) in
  // byte 8, and previous byte 4 (0x40) lands in byte 11.
  const auto command =
      DecodeAtaBlock(AtaBlock(ab::kFlagDataIn | ab::kFlag48Bit, 512, {0, 1, 0x10, 0, 0, 0x40, 0x25},
                              {0, 0, 0x20, 0x30, 0x40}),
                     kBuffer);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->cdb[1], 0x09);  // PIO in, extend
  EXPECT_EQ(command->cdb[7], 0x20);
  EXPECT_EQ(command->cdb[8], 0x10);
  EXPECT_EQ(command->cdb[11], 0x40);
}

TEST(AtaTranslation, RefusesInconsistentBlocks) {
  // Setting both direction flags at once is refused.
  EXPECT_FALSE(DecodeAtaBlock(AtaBlock(ab::kFlagDataIn | ab::kFlagDataOut, 512, {}), kBuffer));
  // A length of 500, which is not a whole number of 512-byte units, is refused while 512 passes.
  EXPECT_FALSE(DecodeAtaBlock(AtaBlock(ab::kFlagDataIn, 500, {}), kBuffer));
  // A 1024-byte transfer is refused against a 512-byte buffer.
  EXPECT_FALSE(DecodeAtaBlock(AtaBlock(ab::kFlagDataIn, 1024, {}), 512));
}

TEST(AtaTranslation, AdapterWithoutPassThroughFailsTheRequest) {
  SgOutcome refused;
  refused.scsiStatus = kScsiCheckCondition;
  // Sense key 05h at byte 2 with additional sense code 20h at byte 12 is not counted as reaching
  // the device.
  refused.sense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00};
  EXPECT_FALSE(AtaReachedDevice(refused));

  SgOutcome aborted = refused;  // the device aborted the command: it got there
  // Changing only the key to 0Bh and clearing byte 12 makes the same outcome count as reached.
  aborted.sense[2] = 0x0B;
  aborted.sense[12] = 0x00;
  EXPECT_TRUE(AtaReachedDevice(aborted));

  SgOutcome noConnect;
  // A nonzero host status alone is enough to count the device as not reached.
  noConnect.hostStatus = 1;
  EXPECT_FALSE(AtaReachedDevice(noConnect));
}

// The device's registers come back in the block's current task file, so
// the core sees an aborted command (status 51h, ABRT) as one, whichever
// sense the kernel wrote.
TEST(AtaTranslation, WriteBackPutsTheReturnedStatusInTheTaskFile) {
  const auto identify = [] { return AtaBlock(ab::kFlagDataIn, 512, {0, 0, 0, 0, 0, 0xA0, 0xEC}); };
  // Descriptor-format sense with the ATA status return descriptor.
  SgOutcome descriptor;
  descriptor.scsiStatus = kScsiCheckCondition;
  // The return descriptor starts at byte 8; the error 0x04 is read from byte 11 and the status
  // 0x51 from byte 21.
  descriptor.sense = {0x72, 0x0B, 0, 0, 0, 0, 0, 14, 0x09, 0x0C, 0,
                      0x04, 0,    0, 0, 0, 0, 0, 0,  0,    0xA0, 0x51};
  // Fixed-format sense with the registers marked valid (libata since 6.10).
  SgOutcome fixedValid;
  fixedValid.scsiStatus = kScsiCheckCondition;
  // Here the error 0x04 sits at byte 3 and the status 0x51 at byte 4.
  fixedValid.sense = {0xF0, 0, 0x0B, 0x04, 0x51, 0xA0, 0x00, 10, 0, 0, 0, 0, 0x00, 0x00};
  // Fixed-format sense without registers (older libata): the key says it.
  SgOutcome fixedPlain;
  fixedPlain.scsiStatus = kScsiCheckCondition;
  fixedPlain.sense = {0x70, 0, 0x0B, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x00, 0x00};
  // CK_COND after a command that succeeded.
  SgOutcome recovered;
  recovered.scsiStatus = kScsiCheckCondition;
  recovered.sense = {0x72, 0x01, 0, 0x1D, 0, 0, 0, 14, 0x09, 0x0C, 0,
                     0x00, 0,    1, 0,    0, 0, 0, 0,  0,    0xA0, 0x50};
  // Without register values the expected status is only 0x01, the failure bit, with error 0x04; a
  // success keeps status 0x50 and error 0.
  const struct {
    const char* what;
    SgOutcome outcome;
    std::uint8_t status;
    std::uint8_t error;
  } cases[] = {
      {"descriptor", descriptor, 0x51, 0x04},          {"fixed, valid", fixedValid, 0x51, 0x04},
      {"fixed, no registers", fixedPlain, 0x01, 0x04}, {"recovered", recovered, 0x50, 0x00},
      {"good status", SgOutcome{}, 0x50, 0x00},
  };
  for (const auto& c : cases) {
    auto block = identify();
    WriteBackAta(block, c.outcome);
    EXPECT_EQ(block[ab::kCommandByte], c.status) << c.what;
    EXPECT_EQ(block[ab::kCurrentTaskFile + ab::kError], c.error) << c.what;
    // StatusReportsFailure must agree with bit 0 of the written status in every row.
    EXPECT_EQ(ab::StatusReportsFailure(block[ab::kCommandByte]), (c.status & 1) != 0) << c.what;
  }
  // Without returned registers the device register stays as sent.
  auto plain = AtaBlock(ab::kFlagDataIn, 512, {0, 0, 0, 0, 0, 0xA0, 0xFF});
  WriteBackAta(plain, SgOutcome{});
  // Task file byte 5 keeps 0xA0 after a good outcome with no returned registers.
  EXPECT_EQ(plain[ab::kCurrentTaskFile + 5], 0xA0);
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
