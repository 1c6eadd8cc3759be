// ATA PASS-THROUGH (16): the CDBs the sender builds, byte for byte, and
// the forms a bridge takes back from them.

#include "platform/sat_cdb.h"

#include <gtest/gtest.h>

namespace zentrova::platform::sat {
namespace {

TEST(SatCdb, BuildPlacesEveryRegisterAndTheTransferFlags) {
  const struct {
    Command command;
    Cdb cdb;
  } cases[] = {
      {{Protocol::kPioDataIn, {0x00, 0x01, 0x00, 0x00, 0x00, 0xA0, 0xEC}},
       {0x85, 0x08, 0x0E, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xA0, 0xEC, 0}},
      {{Protocol::kPioDataIn, {0xD0, 0x01, 0x01, 0x4F, 0xC2, 0xA0, 0xB0}},
       {0x85, 0x08, 0x0E, 0, 0xD0, 0, 0x01, 0, 0x01, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0}},
      {{Protocol::kPioDataOut, {0xD6, 0x01, 0xE0, 0x4F, 0xC2, 0xA0, 0xB0}},
       {0x85, 0x0A, 0x06, 0, 0xD6, 0, 0x01, 0, 0xE0, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0}},
      {{Protocol::kNonData, {0xDA, 0x00, 0x00, 0x4F, 0xC2, 0xA0, 0xB0}},
       {0x85, 0x06, 0x00, 0, 0xDA, 0, 0x00, 0, 0x00, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Build(c.command), c.cdb);
    const auto parsed = Parse(c.cdb);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(Supported(*parsed), c.command);
  }
}

TEST(SatCdb, ForeignAndUnsupportedFormsAreRefused) {
  const Cdb identify = Build({Protocol::kPioDataIn, {0, 1, 0, 0, 0, 0xA0, 0xEC}});
  const auto changed = [&identify](std::size_t at, std::uint8_t value) {
    Cdb cdb = identify;
    cdb[at] = value;
    return cdb;
  };
  // Not this command at all.
  EXPECT_FALSE(Parse(std::span(identify).first(12)));
  EXPECT_FALSE(Parse(changed(0, 0xA1)));
  // This command in a form the program never sends.
  const Cdb refused[] = {
      changed(kProtocolByte, 0x09),  // 48-bit registers
      changed(kProtocolByte, 0x0C),  // DMA
      changed(kFlagsByte, 0x06),     // data-in protocol, transfer towards the device
      changed(kFlagsByte, 0x0A),     // length in bytes
      changed(kFlagsByte, 0x0D),     // length in the features register
  };
  for (const Cdb& cdb : refused) {
    const auto parsed = Parse(cdb);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(Supported(*parsed)) << int(cdb[1]) << " " << int(cdb[2]);
  }
}

}  // namespace
}  // namespace zentrova::platform::sat
