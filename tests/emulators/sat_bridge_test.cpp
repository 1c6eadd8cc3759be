// The simulated USB-to-SATA bridge: ATA PASS-THROUGH (16) and (12) reach
// the disk's ATA rules, the disk's registers come back in the ATA status
// return descriptor (with CK_COND, and after an error), forms the bridge
// does not take are an invalid field, and every other command goes on to
// the device's rules.

#include <gtest/gtest.h>

#include "platform/request_codec.h"
#include "platform/sat_status_return.h"
#include "platform/sense_data.h"
#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::emulators {
namespace {

namespace sb = platform::scsi_block;
namespace ab = platform::ata_block;
using testing::ScsiRequest;

// The disk answers IDENTIFY in the forms the program and the reference
// tools send (device 00h, 40h or A0h), and SMART RETURN STATUS.
constexpr char kMachine[] = R"({ "drives": [ { "root": "E:\\", "device": "bridge" } ],
  "devices": { "bridge": { "responder": "sat-bridge",
    "scsi": [ { "cdb": "12 00 00 00 24 00", "data": "00 00 05 02" } ],
    "ata": [ { "taskFile": "00 01 00 00 00 A0 EC", "flags": "in", "data": { "size": 512, "at": { "0": "40 00", "511": "7E" } } },
             { "taskFile": "00 01 00 00 00 40 EC", "flags": "in", "data": { "size": 512, "at": { "0": "40 00", "511": "7E" } } },
             { "taskFile": "00 01 00 00 00 00 EC", "flags": "in", "data": { "size": 512, "at": { "0": "40 00", "511": "7E" } } },
             { "taskFile": "DA 00 00 4F C2 00 B0", "ok": true },
             { "taskFile": "D0 01 00 4F C2 00 B0", "status": "aborted" },
             { "taskFile": "D8 00 00 4F C2 A0 B0", "fail": true, "reason": "io-error" } ],
    "ataDefault": "aborted" } } })";

struct Outcome {
  bool ok;
  std::uint8_t status;
  std::uint32_t transferred;
  std::optional<platform::sense::Keys> keys;
  std::optional<platform::TaskFile> registers;  // the ATA status return
  std::vector<std::uint8_t> buffer;
};

Outcome Send(const std::string& cdb, std::uint8_t dataIn, std::uint32_t transfer) {
  auto machine = testing::MachineFromText(kMachine);
  ScsiRequest request(cdb, dataIn, transfer);
  std::vector<std::uint8_t> buffer(1024, 0xEE);
  const platform::Handle h = machine->Open("\\\\.\\E:", platform::Access::kReadWrite);
  const bool ok = machine->ScsiPassThrough(h, request.block, buffer).ok;
  machine->Close(h);
  const auto sense = platform::ReadScsiSense(request.block);
  const bool check = request.Status() == sb::kStatusCheckCondition;
  return {ok,
          request.Status(),
          request.Transferred(),
          check ? platform::sense::KeysOf(sense) : std::nullopt,
          check ? platform::sat::ReturnedRegisters(sense) : std::nullopt,
          buffer};
}

void ExpectIdentifyData(const Outcome& o, const char* what) {
  EXPECT_EQ(o.transferred, 512u) << what;
  EXPECT_EQ(o.buffer[0], 0x40) << what;
  EXPECT_EQ(o.buffer[511], 0x7E) << what;
  EXPECT_EQ(o.buffer[512], 0xEE) << what;
}

// The layouts the reference tools send, from their public source: each
// reaches the disk, and CK_COND brings the registers back in the first
// descriptor of descriptor-format sense (where hdparm reads them).
TEST(SatBridge, ReferenceCommandLayoutsReachTheDisk) {
  const struct {
    const char* what;
    const char* cdb;
    bool checkCondition;
  } cases[] = {
      {"zentrova, bridged IDENTIFY", "85 08 2E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", true},
      {"smartctl -d sat IDENTIFY", "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00", false},
      {"smartctl -d sat,12 IDENTIFY", "A1 08 0E 00 01 00 00 00 00 EC 00 00", false},
      {"hdparm -I (ATA_16)", "85 08 2E 00 00 00 01 00 00 00 00 00 00 40 EC 00", true},
      {"hdparm -I (ATA_12 fallback)", "A1 08 2E 00 01 00 00 00 40 EC 00 00", true},
  };
  for (const auto& c : cases) {
    const Outcome o = Send(c.cdb, sb::kDataInDirection, 512);
    ASSERT_TRUE(o.ok) << c.what;
    ExpectIdentifyData(o, c.what);
    if (!c.checkCondition) {
      EXPECT_EQ(o.status, sb::kStatusGood) << c.what;
      continue;
    }
    ASSERT_EQ(o.status, sb::kStatusCheckCondition) << c.what;
    ASSERT_TRUE(o.keys && o.registers) << c.what;
    EXPECT_EQ(o.keys->key, platform::sense::kKeyRecoveredError) << c.what;
    EXPECT_EQ(o.keys->ascq, platform::sat::kAscqInformationAvailable) << c.what;
    EXPECT_EQ((*o.registers)[ab::kStatus], 0x50) << c.what;
  }
  // smartctl's SMART RETURN STATUS (non-data, CK_COND): the registers come
  // back with LBA mid and high as sent, the "passed" signature.
  const Outcome status = Send("A1 06 20 DA 00 00 4F C2 00 B0 00 00", sb::kNoData, 0);
  ASSERT_TRUE(status.registers);
  EXPECT_EQ(*status.registers, (platform::TaskFile{0, 0, 0, 0x4F, 0xC2, 0, 0x50}));
}

TEST(SatBridge, AbortedCommandsFailuresAndOtherCommands) {
  // The disk aborts: ABORTED COMMAND with status 51h and ABRT, with or
  // without CK_COND, in either size.
  for (const char* cdb :
       {"85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00",
        "85 08 2E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00", "A1 08 2E D0 01 00 4F C2 00 B0 00 00"}) {
    const Outcome aborted = Send(cdb, sb::kDataInDirection, 512);
    ASSERT_TRUE(aborted.ok && aborted.keys && aborted.registers) << cdb;
    EXPECT_EQ(aborted.keys->key, platform::sense::kKeyAbortedCommand) << cdb;
    EXPECT_EQ((*aborted.registers)[ab::kStatus], 0x51) << cdb;
    EXPECT_EQ((*aborted.registers)[ab::kError], ab::kErrorAbort) << cdb;
    EXPECT_EQ(aborted.transferred, 0u) << cdb;
  }

  // A disk that does not answer: the request fails.
  EXPECT_FALSE(Send("85 06 00 00 D8 00 00 00 00 00 4F 00 C2 A0 B0 00", sb::kNoData, 0).ok);

  // Other commands reach the device's rules.
  const Outcome inquiry = Send("12 00 00 00 24 00", sb::kDataInDirection, 36);
  EXPECT_EQ(inquiry.status, sb::kStatusGood);
  EXPECT_EQ(inquiry.buffer[2], 0x05);
}

TEST(SatBridge, FormsItDoesNotTakeAreAnInvalidField) {
  const struct {
    const char* what;
    const char* cdb;
    std::uint8_t dataIn;
    std::uint32_t transfer;
  } cases[] = {
      {"length disagrees", "85 08 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection,
       1024},
      {"direction disagrees", "85 08 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataOut, 512},
      {"transfer toward the device in a data-in protocol",
       "85 08 06 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 512},
      {"length in bytes", "85 08 0A 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection,
       512},
      {"no blocks", "85 08 0E 00 00 00 00 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 0},
      {"48-bit", "85 09 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 512},
      {"DMA", "85 0C 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 512},
      {"16-byte opcode in 12 bytes", "85 08 0E 00 00 00 01 00 00 00 00 00", sb::kDataInDirection,
       512},
      {"12-byte opcode in 16 bytes", "A1 08 0E 00 01 00 00 00 A0 EC 00 00 00 00 00 00",
       sb::kDataInDirection, 512},
      // A1h with protocol 0, as the NVMe bridges' vendor command reads on a
      // SAT bridge: an ATA hardware reset, which this bridge does not do.
      {"hardware reset", "A1 80 00 00 02 00 00 00 00 00 00 00", sb::kDataOut, 512},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Send(c.cdb, c.dataIn, c.transfer);
    ASSERT_TRUE(outcome.ok) << c.what;
    ASSERT_TRUE(outcome.keys) << c.what;
    EXPECT_EQ(outcome.keys->key, platform::sense::kKeyIllegalRequest) << c.what;
    EXPECT_EQ(outcome.keys->asc, platform::sense::kAscInvalidField) << c.what;
  }
}

}  // namespace
}  // namespace zentrova::emulators
