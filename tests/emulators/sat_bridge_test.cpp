// The simulated USB-to-SATA bridge: ATA PASS-THROUGH (16) reaches the
// disk's ATA rules, an ATA error comes back as an aborted command, forms
// the bridge does not take are an invalid field, and every other command
// goes on to the device's rules.

#include <gtest/gtest.h>

#include "platform/sense_data.h"
#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::emulators {
namespace {

namespace sb = platform::scsi_block;
using testing::ScsiRequest;

constexpr char kMachine[] = R"({ "drives": [ { "root": "E:\\", "device": "bridge" } ],
  "devices": { "bridge": { "responder": "sat-bridge",
    "scsi": [ { "cdb": "12 00 00 00 24 00", "data": "00 00 05 02" } ],
    "ata": [ { "taskFile": "00 01 00 00 00 A0 EC", "flags": "in", "data": { "size": 512, "at": { "0": "40 00", "511": "7E" } } },
             { "taskFile": "D8 00 00 4F C2 A0 B0", "fail": true, "reason": "io-error" } ],
    "ataDefault": "aborted" } } })";

struct Outcome {
  bool ok;
  std::uint8_t status;
  std::uint32_t transferred;
  std::optional<platform::sense::Keys> keys;
  std::vector<std::uint8_t> buffer;
};

Outcome Send(const std::string& cdb, std::uint8_t dataIn, std::uint32_t transfer) {
  auto machine = testing::MachineFromText(kMachine);
  ScsiRequest request(cdb, dataIn, transfer);
  std::vector<std::uint8_t> buffer(1024, 0xEE);
  const platform::Handle h = machine->Open("\\\\.\\E:", platform::Access::kReadWrite);
  const bool ok = machine->ScsiPassThrough(h, request.block, buffer).ok;
  machine->Close(h);
  const auto sense = std::span(request.block).subspan(sb::kSenseArea, 24);
  return {
      ok, request.Status(), request.Transferred(),
      request.Status() == sb::kStatusCheckCondition ? platform::sense::KeysOf(sense) : std::nullopt,
      buffer};
}

TEST(SatBridge, CarriedCommandsAreAnsweredByTheDisksAtaRules) {
  const Outcome identify =
      Send("85 08 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 512);
  ASSERT_TRUE(identify.ok);
  EXPECT_EQ(identify.status, sb::kStatusGood);
  EXPECT_EQ(identify.transferred, 512u);
  EXPECT_EQ(identify.buffer[0], 0x40);
  EXPECT_EQ(identify.buffer[511], 0x7E);
  EXPECT_EQ(identify.buffer[512], 0xEE);

  // An ATA command the disk aborts: check condition, aborted command.
  const Outcome aborted =
      Send("85 08 0E 00 D0 00 01 00 01 00 4F 00 C2 A0 B0 00", sb::kDataInDirection, 512);
  ASSERT_TRUE(aborted.ok);
  ASSERT_TRUE(aborted.keys);
  EXPECT_EQ(aborted.keys->key, platform::sense::kKeyAbortedCommand);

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
      {"no blocks", "85 08 0E 00 00 00 00 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 0},
      {"48-bit", "85 09 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 512},
      {"DMA", "85 0C 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00", sb::kDataInDirection, 512},
      {"12-byte CDB", "85 08 0E 00 00 00 01 00 00 00 00 00", sb::kDataInDirection, 512},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Send(c.cdb, c.dataIn, c.transfer);
    ASSERT_TRUE(outcome.ok) << c.what;
    ASSERT_TRUE(outcome.keys) << c.what;
    EXPECT_EQ(outcome.keys->key, platform::sense::kKeyIllegalRequest) << c.what;
    EXPECT_EQ(outcome.keys->asc, platform::sense::kAscInvalidField) << c.what;
  }
  // The 12-byte ATA PASS-THROUGH is not this bridge's: invalid operation code.
  const Outcome twelve = Send("A1 08 0E 00 01 00 00 00 A0 EC 00 00", sb::kDataInDirection, 512);
  ASSERT_TRUE(twelve.keys);
  EXPECT_EQ(twelve.keys->asc, platform::sense::kAscInvalidOpcode);
}

}  // namespace
}  // namespace zentrova::emulators
