#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "nvme/health_log.h"
#include "nvme/identify_controller.h"
#include "nvme/identify_namespace.h"

namespace zentrova::nvme {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutText(Bytes& b, std::size_t at, const char* text) {
  std::memcpy(&b[at], text, std::strlen(text));
}

void PutLe(Bytes& b, std::size_t at, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The offsets below are the NVMe standard's byte positions, written out here
// rather than taken from the decoders, so that a wrong offset in a decoder
// fails these tests.

TEST(IdentifyController, TextsTrimmedAndVendorIds) {
  Bytes b(4096, ' ');
  std::fill(b.begin() + 72, b.end(), 0);
  PutLe(b, 0, 0x144D, 2);                            // VID, bytes 1:0
  PutLe(b, 2, 0x144E, 2);                            // SSVID, bytes 3:2
  PutText(b, 4, "S4EVNX0N123456");                   // SN, bytes 23:4
  PutText(b, 24, "Samsung SSD 970 EVO Plus 500GB");  // MN, bytes 63:24
  PutText(b, 64, "2B2QEXM7");                        // FR, bytes 71:64
  PutLe(b, 280, 500107862016, 8);                    // TNVMCAP, bytes 295:280
  const auto id = DecodeIdentifyController(b);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->vendorId, 0x144D);
  EXPECT_EQ(id->subsystemVendorId, 0x144E);
  EXPECT_EQ(id->serial, "S4EVNX0N123456");
  EXPECT_EQ(id->model, "Samsung SSD 970 EVO Plus 500GB");
  EXPECT_EQ(id->firmware, "2B2QEXM7");
  EXPECT_EQ(id->totalCapacityBytes, 500107862016u);
}

// A bridge that answers a short buffer, zeros, blanks or bytes that are no
// text gives no identity.
TEST(IdentifyController, RejectsShortEmptyAndGarbageAnswers) {
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4095, 'A')));
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4096, 0)));
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4096, ' ')));
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4096, 0xFF)));
  Bytes oneControlByte(4096, 'A');
  oneControlByte[24 + 5] = 0x07;  // in MN
  EXPECT_FALSE(DecodeIdentifyController(oneControlByte));
  Bytes nulPadded(4096, 0);
  PutText(nulPadded, 24, "Drive");
  EXPECT_EQ(DecodeIdentifyController(nulPadded)->model, "Drive");
}

TEST(IdentifyNamespace, SizeFromTheFormatInUse) {
  struct Case {
    std::uint64_t blocks;
    std::uint8_t formatCount;  // zero based
    std::uint8_t inUse;
    std::uint32_t format0;
    std::uint32_t format1;
    std::optional<NamespaceSize> want;
  };
  const Case cases[] = {
      {1000215216, 0, 0, 9u << 16, 0, NamespaceSize{1000215216, 512}},
      {244190646, 1, 1, 9u << 16, 12u << 16, NamespaceSize{244190646, 4096}},
      {0, 0, 0, 9u << 16, 0, std::nullopt},            // empty namespace
      {100, 0, 1, 9u << 16, 12u << 16, std::nullopt},  // format beyond the list
      {100, 0, 0, 3u << 16, 0, std::nullopt},          // block size out of range
      {100, 0, 0, 40u << 16, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Bytes b(4096, 0);
    PutLe(b, 0, c.blocks, 8);       // NSZE, bytes 7:0
    PutLe(b, 8, c.blocks + 1, 8);   // NCAP: not the size
    PutLe(b, 16, c.blocks + 2, 8);  // NUSE: not the size
    b[25] = c.formatCount;          // NLBAF
    b[26] = c.inUse;                // FLBAS, bits 3:0
    PutLe(b, 128, c.format0, 4);    // LBAF0: LBADS in bits 23:16
    PutLe(b, 132, c.format1, 4);    // LBAF1
    EXPECT_EQ(DecodeIdentifyNamespace(b), c.want) << c.blocks << " " << int(c.inUse);
  }
  EXPECT_FALSE(DecodeIdentifyNamespace(Bytes(100, 0)));
  EXPECT_EQ((NamespaceSize{1000215216, 512}.Bytes()), 512110190592ull);
}

TEST(HealthLog, EveryFieldAtItsOffset) {
  Bytes b(512, 0);
  b[0] = 0x04;             // critical warning
  PutLe(b, 1, 311, 2);     // composite temperature, bytes 2:1
  b[3] = 100;              // available spare
  b[4] = 10;               // available spare threshold
  b[5] = 3;                // percentage used
  b[6] = 0xFF;             // endurance group summary: read by nobody
  PutLe(b, 96, 99999, 8);  // controller busy time: read by nobody
  const std::pair<std::size_t, std::uint64_t> counters[] = {
      {32, 1234567},  // data units read
      {48, 2345678},  // data units written
      {64, 11},       // host read commands
      {80, 12},       // host write commands
      {112, 1520},    // power cycles
      {128, 8760},    // power-on hours
      {144, 42},      // unsafe shutdowns
      {160, 7},       // media and data integrity errors
      {176, 9}};      // number of error information log entries
  for (const auto& [at, value] : counters) PutLe(b, at, value, 8);
  const auto log = DecodeHealthLog(b);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->criticalWarning, 0x04);
  EXPECT_EQ(log->TemperatureCelsius(), 38);
  EXPECT_EQ(log->availableSpare, 100);
  EXPECT_EQ(log->spareThreshold, 10);
  EXPECT_EQ(log->percentageUsed, 3);
  EXPECT_EQ(log->dataUnitsRead, 1234567u);
  EXPECT_EQ(log->dataUnitsWritten, 2345678u);
  EXPECT_EQ(log->hostReadCommands, 11u);
  EXPECT_EQ(log->hostWriteCommands, 12u);
  EXPECT_EQ(log->powerCycles, 1520u);
  EXPECT_EQ(log->powerOnHours, 8760u);
  EXPECT_EQ(log->unsafeShutdowns, 42u);
  EXPECT_EQ(log->mediaErrors, 7u);
  EXPECT_EQ(log->errorLogEntries, 9u);
  EXPECT_DOUBLE_EQ(DataUnitsToGb(log->dataUnitsRead), 632.098304);
}

TEST(HealthLog, EdgesOfTheCounters) {
  Bytes b(512, 0);
  EXPECT_EQ(DecodeHealthLog(b)->TemperatureCelsius(), std::nullopt);  // 0 K: not reported
  PutLe(b, 128, ~0ull, 8);  // power-on hours, the low 64 bits
  PutLe(b, 112 + 8, 1, 1);  // power cycles beyond 64 bits
  const auto log = DecodeHealthLog(b);
  EXPECT_EQ(log->powerOnHours, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(log->powerCycles, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(DecodeHealthLog(Bytes(511, 0)));
  EXPECT_DOUBLE_EQ(DataUnitsToGb(1), 0.000512);
}

}  // namespace
}  // namespace zentrova::nvme
