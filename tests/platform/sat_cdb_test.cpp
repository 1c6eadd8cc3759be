// ATA PASS-THROUGH: the CDBs the senders build, byte for byte, the fields
// read back from both sizes, and the registers that come back in sense
// data.

#include "platform/sat_cdb.h"

#include <gtest/gtest.h>

#include "platform/sat_status_return.h"
#include "platform/sense_data.h"

namespace zentrova::platform::sat {
namespace {

namespace ab = ata_block;

TEST(SatCdb, BuildPlacesEveryRegisterAndTheTransferFlags) {
  const struct {
    const char* what;
    Command command;
    Cdb cdb;
  } cases[] = {
      {"identify, as a bridged disk gets it",
       {kPioDataIn, Direction::kIn, {0x00, 0x01, 0x00, 0x00, 0x00, 0xA0, 0xEC}, {}, true},
       {0x85, 0x08, 0x2E, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xA0, 0xEC, 0}},
      {"smart read data without CK_COND",
       {kPioDataIn, Direction::kIn, {0xD0, 0x01, 0x01, 0x4F, 0xC2, 0xA0, 0xB0}},
       {0x85, 0x08, 0x0E, 0, 0xD0, 0, 0x01, 0, 0x01, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0}},
      {"smart write log",
       {kPioDataOut, Direction::kOut, {0xD6, 0x01, 0xE0, 0x4F, 0xC2, 0xA0, 0xB0}},
       {0x85, 0x0A, 0x06, 0, 0xD6, 0, 0x01, 0, 0xE0, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0}},
      {"non-data",
       {kNonData, Direction::kNone, {0xDA, 0x00, 0x00, 0x4F, 0xC2, 0xA0, 0xB0}},
       {0x85, 0x06, 0x00, 0, 0xDA, 0, 0x00, 0, 0x00, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0}},
      {"48-bit DMA read",
       {kDma,
        Direction::kIn,
        {0, 1, 0x10, 0, 0, 0x40, 0x25},
        Registers{0, 0, 0x20, 0x30, 0x40},
        true},
       {0x85, 0x0D, 0x2E, 0, 0, 0, 0x01, 0x20, 0x10, 0x30, 0, 0x40, 0, 0x40, 0x25, 0}},
  };
  for (const auto& c : cases) {
    // Build must give these exact 16 bytes. Parsing them back must give the same protocol,
    // registers and check condition, with extend set exactly when previous registers were given.
    EXPECT_EQ(Build(c.command), c.cdb) << c.what;
    const auto parsed = Parse(c.cdb);
    ASSERT_TRUE(parsed) << c.what;
    EXPECT_EQ(parsed->protocol, c.command.protocol) << c.what;
    EXPECT_EQ(parsed->registers, c.command.registers) << c.what;
    EXPECT_EQ(parsed->extend, c.command.previous.has_value()) << c.what;
    EXPECT_EQ(parsed->checkCondition, c.command.checkCondition) << c.what;
  }
}

// The 12-byte form as the reference tools send it (smartctl -d sat,12,
// hdparm's fallback): IDENTIFY DEVICE and SMART RETURN STATUS.
TEST(SatCdb, TwelveByteFormCarriesTheSameRegisters) {
  const std::vector<std::uint8_t> identify = {0xA1, 0x08, 0x2E, 0x00, 0x01, 0x00,
                                              0x00, 0x00, 0xA0, 0xEC, 0x00, 0x00};
  const auto parsed = Parse(identify);
  ASSERT_TRUE(parsed);
  // cdbLength tells which of the two forms was parsed; the registers come out in the same order
  // for both.
  EXPECT_EQ(parsed->cdbLength, kCdbLength12);
  EXPECT_EQ(parsed->protocol, kPioDataIn);
  EXPECT_TRUE(parsed->checkCondition && parsed->fromDevice && parsed->lengthInBlocks);
  EXPECT_EQ(parsed->lengthField, kLengthInSectorCount);
  EXPECT_EQ(parsed->registers, (Registers{0, 1, 0, 0, 0, 0xA0, 0xEC}));

  const std::vector<std::uint8_t> status = {0xA1, 0x06, 0x20, 0xDA, 0x00, 0x00,
                                            0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00};
  const auto returnStatus = Parse(status);
  ASSERT_TRUE(returnStatus);
  EXPECT_EQ(returnStatus->protocol, kNonData);
  EXPECT_EQ(returnStatus->registers, (Registers{0xDA, 0, 0, 0x4F, 0xC2, 0, 0xB0}));

  // Neither form in a CDB of the other's length, nor another opcode.
  EXPECT_FALSE(Parse(std::span(identify).first(10)));
  // This is a valid 16-byte CDB from Build, so each failing Parse below fails only because of its
  // length or its opcode.
  const Cdb sixteen = Build({kPioDataIn, Direction::kIn, {0, 1, 0, 0, 0, 0xA0, 0xEC}});
  EXPECT_FALSE(Parse(std::span(sixteen).first(12)));
  Cdb other = sixteen;
  other[0] = kOpcode12;
  EXPECT_FALSE(Parse(other));
}

// Error 04h, count 01h, LBA 11h 22h 33h, device 40h, status 51h.
constexpr TaskFile kAborted = {0x04, 0x01, 0x11, 0x22, 0x33, 0x40, 0x51};

TEST(SatStatusReturn, RegistersFromBothSenseFormats) {
  // Descriptor format: an unrelated descriptor, then the ATA status return.
  const std::vector<std::uint8_t> descriptor = {
      0x72, 0x0B, 0x00, 0x00, 0, 0,    0, 18,  // header: 18 bytes of descriptors
      0x02, 0x02, 0,    0,                     // another descriptor
      0x09, 0x0C, 0x00, 0x04, 0, 0x01, 0, 0x11, 0, 0x22, 0, 0x33, 0x40, 0x51};
  // ReturnedRegisters skips the first descriptor by its own length and reads the second. The
  // header's 18 covers both: 4 bytes plus 14.
  EXPECT_EQ(ReturnedRegisters(descriptor), kAborted);
  // StatusReturnSense builds sense of this kind, and reading it back gives the registers it was
  // given.
  EXPECT_EQ(ReturnedRegisters(StatusReturnSense(0x0B, 0, 0, kAborted)), kAborted);

  // Fixed format, marked as holding the registers either way.
  std::vector<std::uint8_t> fixed(18, 0);
  // The bytes placed here are where ReturnedRegisters must find each register of kAborted in
  // fixed-format sense.
  fixed[0] = 0x70 | sense::kInformationValid;
  fixed[2] = 0x0B;
  fixed[3] = 0x04, fixed[4] = 0x51, fixed[5] = 0x40, fixed[6] = 0x01;
  fixed[9] = 0x11, fixed[10] = 0x22, fixed[11] = 0x33;
  EXPECT_EQ(ReturnedRegisters(fixed), kAborted);
  auto available = fixed;
  available[0] = 0x70;
  // Without the information-valid bit, the sense is still marked as holding registers if byte 13
  // holds kAscqInformationAvailable.
  available[13] = kAscqInformationAvailable;
  EXPECT_EQ(ReturnedRegisters(available), kAborted);
  // Unmarked fixed-format sense holds no registers.
  auto plain = fixed;
  plain[0] = 0x70;
  EXPECT_FALSE(ReturnedRegisters(plain));

  // A descriptor that claims more bytes than there are is not read.
  auto cut = descriptor;
  // The header promises 18 bytes after its 8, which is 26 bytes in all. Twenty bytes fall short,
  // so the sense is not read rather than read in part.
  cut.resize(20);
  EXPECT_FALSE(ReturnedRegisters(cut));
  EXPECT_FALSE(ReturnedRegisters(std::vector<std::uint8_t>{0x72, 0x01}));
  EXPECT_FALSE(ReturnedRegisters({}));
}

TEST(SatStatusReturn, ACheckConditionThatReportsAnErrorIsAFailedCommand) {
  const TaskFile ready = {0, 1, 0, 0x4F, 0xC2, 0xA0, 0x50};
  const TaskFile kDrqStillSet = {0, 1, 0, 0, 0, 0x40, 0x58};
  const TaskFile kBusy = {0, 1, 0, 0x4F, 0xC2, 0xA0, 0xD0};
  // Sense with a recovered-error key that carries the registers of a completed command, as
  // returned when a check condition is asked for after success.
  const auto recovered =
      StatusReturnSense(sense::kKeyRecoveredError, kAscNone, kAscqInformationAvailable, ready);
  const struct {
    const char* what;
    std::uint8_t scsiStatus;
    std::vector<std::uint8_t> sense;
    std::optional<TaskFile> registers;
  } cases[] = {
      {"good status, nothing returned", 0x00, {}, std::nullopt},
      {"CK_COND after success", 0x02, recovered, ready},
      {"aborted with the registers", 0x02, StatusReturnSense(0x0B, 0, 0, kAborted), kAborted},
      {"aborted, fixed format without registers (older libata)", 0x02,
       sense::FixedSense(sense::kKeyAbortedCommand, 0),
       TaskFile{ab::kErrorAbort, 0, 0, 0, 0, 0, ab::kStatusError}},
      {"error key while the registers show a completed command", 0x02,
       StatusReturnSense(sense::kKeyAbortedCommand, 0, 0, ready), ready},
      {"libata after PIO data-in on QEMU's AHCI: ABORTED COMMAND, status 58h", 0x02,
       StatusReturnSense(sense::kKeyAbortedCommand, 0, 0, kDrqStillSet), kDrqStillSet},
      {"error key with a busy status", 0x02,
       StatusReturnSense(sense::kKeyAbortedCommand, 0, 0, kBusy),
       TaskFile{ab::kErrorAbort, 1, 0, 0x4F, 0xC2, 0xA0, 0xD1}},
      {"check condition without sense", 0x02, {}, TaskFile{ab::kErrorAbort, 0, 0, 0, 0, 0, 0x01}},
  };
  // OutcomeRegisters returns the registers carried in the sense whenever there are any, even under
  // an error key, except when the status shows busy: then the abort error is set and the status
  // gains its low bit, so 0xD0 becomes 0xD1. A check condition with no registers is turned into an
  // abort. Good status with no sense gives nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(OutcomeRegisters(c.scsiStatus, c.sense), c.registers) << c.what;
  }
}

}  // namespace
}  // namespace zentrova::platform::sat
