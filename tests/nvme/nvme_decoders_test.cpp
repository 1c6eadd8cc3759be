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

TEST(IdentifyController, TextsTrimmedAndVendorIds) {
  Bytes b(identify_controller::kBytes, ' ');
  std::fill(b.begin() + 72, b.end(), 0);
  PutLe(b, identify_controller::kVendorId, 0x144D, 2);
  PutLe(b, identify_controller::kSubsystemVendorId, 0x144E, 2);
  PutText(b, identify_controller::kSerial, "S4EVNX0N123456");
  PutText(b, identify_controller::kModel, "Samsung SSD 970 EVO Plus 500GB");
  PutText(b, identify_controller::kFirmware, "2B2QEXM7");
  const auto id = DecodeIdentifyController(b);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->vendorId, 0x144D);
  EXPECT_EQ(id->subsystemVendorId, 0x144E);
  EXPECT_EQ(id->serial, "S4EVNX0N123456");
  EXPECT_EQ(id->model, "Samsung SSD 970 EVO Plus 500GB");
  EXPECT_EQ(id->firmware, "2B2QEXM7");
}

// A bridge that answers a short buffer, zeros, blanks or bytes that are no
// text gives no identity.
TEST(IdentifyController, RejectsShortEmptyAndGarbageAnswers) {
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4095, 'A')));
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4096, 0)));
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4096, ' ')));
  EXPECT_FALSE(DecodeIdentifyController(Bytes(4096, 0xFF)));
  Bytes oneControlByte(4096, 'A');
  oneControlByte[identify_controller::kModel + 5] = 0x07;
  EXPECT_FALSE(DecodeIdentifyController(oneControlByte));
  Bytes nulPadded(4096, 0);
  PutText(nulPadded, identify_controller::kModel, "Drive");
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
    Bytes b(identify_namespace::kBytes, 0);
    PutLe(b, identify_namespace::kSize, c.blocks, 8);
    b[identify_namespace::kFormatCount] = c.formatCount;
    b[identify_namespace::kFormattedLbaSize] = c.inUse;
    PutLe(b, identify_namespace::kLbaFormats, c.format0, 4);
    PutLe(b, identify_namespace::kLbaFormats + 4, c.format1, 4);
    EXPECT_EQ(DecodeIdentifyNamespace(b), c.want) << c.blocks << " " << int(c.inUse);
  }
  EXPECT_FALSE(DecodeIdentifyNamespace(Bytes(100, 0)));
  EXPECT_EQ((NamespaceSize{1000215216, 512}.Bytes()), 512110190592ull);
}

TEST(HealthLog, EveryFieldAtItsOffset) {
  Bytes b(health_log::kBytes, 0);
  b[health_log::kCriticalWarning] = 0x04;
  PutLe(b, health_log::kTemperature, 311, 2);
  b[health_log::kAvailableSpare] = 100;
  b[health_log::kSpareThreshold] = 10;
  b[health_log::kPercentageUsed] = 3;
  const std::pair<std::size_t, std::uint64_t> counters[] = {
      {health_log::kDataUnitsRead, 1234567}, {health_log::kDataUnitsWritten, 2345678},
      {health_log::kHostReadCommands, 11},   {health_log::kHostWriteCommands, 12},
      {health_log::kPowerCycles, 1520},      {health_log::kPowerOnHours, 8760},
      {health_log::kUnsafeShutdowns, 42},    {health_log::kMediaErrors, 7},
      {health_log::kErrorLogEntries, 9}};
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
  Bytes b(health_log::kBytes, 0);
  EXPECT_EQ(DecodeHealthLog(b)->TemperatureCelsius(), std::nullopt);  // 0 K: not reported
  PutLe(b, health_log::kPowerOnHours, ~0ull, 8);
  PutLe(b, health_log::kPowerCycles + 8, 1, 1);  // beyond 64 bits
  const auto log = DecodeHealthLog(b);
  EXPECT_EQ(log->powerOnHours, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(log->powerCycles, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(DecodeHealthLog(Bytes(511, 0)));
  EXPECT_DOUBLE_EQ(DataUnitsToGb(1), 0.000512);
}

}  // namespace
}  // namespace zentrova::nvme
