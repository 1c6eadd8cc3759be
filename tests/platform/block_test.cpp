// Blocks of rule answers: each form, as the buffer receives it.

#include <gtest/gtest.h>

#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::Bytes;

// The bytes a block answers with (the buffer is larger than any case).
std::vector<std::uint8_t> BlockBytes(const std::string& block) {
  auto m = testing::MachineFromText(R"({ "drives": [ { "root": "E:\\", "device": "d" } ],
      "devices": { "d": { "scsi": [ { "cdb": "12 00 00 00 00 00", "data": )" +
                                    block + "} ] } } }");
  testing::ScsiRequest request("12 00 00 00 00 00", scsi_block::kDataInDirection, 256);
  std::vector<std::uint8_t> buffer(256);
  const Handle h = m->Open("\\\\.\\E:", Access::kReadWrite);
  EXPECT_TRUE(m->ScsiPassThrough(h, request.block, buffer));
  buffer.resize(request.Transferred());
  return buffer;
}

TEST(Block, EachFormPlacesItsBytes) {
  struct Case {
    const char* block;
    const char* bytes;
  };
  const Case cases[] = {
      {R"("06 05 00 0c")", "06 05 00 0C"},
      {R"("0605000C")", "06 05 00 0C"},
      {R"({ "size": 4, "fill": "FF" })", "FF FF FF FF"},
      {R"({ "size": 3, "fill": "0x20" })", "20 20 20"},
      // Decimal and hexadecimal keys name the same offsets.
      {R"({ "at": { "2": "AA", "0x4": "BB CC" } })", "00 00 AA 00 BB CC"},
      {R"({ "size": 6, "ascii": { "1": "Hi" } })", "00 48 69 00 00 00"},
      {R"({ "words": { "1": "0x1234", "2": 5 } })", "00 00 34 12 05 00"},
      // Two characters a word, the first in the high byte, padded with blanks.
      {R"({ "ataString": { "1-3": "ABC" } })", "00 00 42 41 20 43 20 20"},
      // Later entries overwrite earlier ones, in file order.
      {R"({ "at": { "0": "01 02 03" }, "ascii": { "1": "z" } })", "01 7A 03"},
      {R"({ "ascii": { "1": "z" }, "at": { "0": "01 02 03" } })", "01 02 03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(BlockBytes(c.block), Bytes(c.bytes));
  }
}

}  // namespace
}  // namespace zentrova::platform::sim
