// NVMe admin commands as Windows' protocol-specific storage query: the
// commands it can express, and the command its driver sends back for
// each; the commands it cannot; the answer's layout.

#include "platform/windows/nvme_query.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "platform/byte_order.h"
#include "platform/windows/native_layouts.h"

namespace zentrova::platform::windows {
namespace {

namespace pq = protocol_query;

// Builds an admin command; the cdw10 value goes into cdw[0].
NvmeAdminCommand Command(std::uint8_t opcode, std::uint32_t cdw10, std::uint32_t nsid = 0,
                         bool handleNamespace = false) {
  NvmeAdminCommand c;
  c.opcode = opcode;
  c.cdw[0] = cdw10;
  c.nsid = nsid;
  c.handleNamespace = handleNamespace;
  return c;
}

// The timeout is not compared, since a query carries none. Everything else that defines the
// command must match.
bool SameCommand(const NvmeAdminCommand& a, const NvmeAdminCommand& b) {
  return a.opcode == b.opcode && a.nsid == b.nsid && a.handleNamespace == b.handleNamespace &&
         a.cdw == b.cdw;
}

// A command Windows can express: its data size and the exact query expected for it.
struct Expressed {
  const char* name;
  NvmeAdminCommand command;
  std::size_t bytes;
  NvmeQuery query;
};

TEST(NvmeQuery, CommandsWindowsExpressesComeBackAsTheSameCommand) {
  const std::uint32_t health = LogPageCdw10(kLogHealth, 512);
  // The handle's own namespace goes through the device property and is given as namespace 1. An
  // explicit namespace 2 goes through the adapter property. The health log for all namespaces
  // starts at the device property.
  const std::vector<Expressed> cases = {
      {"identify controller",
       Command(kNvmeOpIdentify, kCnsController),
       4096,
       {pq::kAdapterProperty, pq::kNvmeDataTypeIdentify, kCnsController, 0, 0, 4096}},
      {"identify the handle's namespace",
       Command(kNvmeOpIdentify, kCnsNamespace, 0, true),
       4096,
       {pq::kDeviceProperty, pq::kNvmeDataTypeIdentify, kCnsNamespace, 1, 0, 4096}},
      {"identify namespace 2",
       Command(kNvmeOpIdentify, kCnsNamespace, 2),
       4096,
       {pq::kAdapterProperty, pq::kNvmeDataTypeIdentify, kCnsNamespace, 2, 0, 4096}},
      {"health log of the controller, through the device",
       Command(kNvmeOpGetLogPage, health, kNsidAll),
       512,
       {pq::kDeviceProperty, pq::kNvmeDataTypeLogPage, kLogHealth, 0, 0, 512}},
  };
  for (const Expressed& c : cases) {
    SCOPED_TRACE(c.name);
    // The command is mapped to its query, which is then encoded to bytes, read back and turned
    // into the command the driver sends.
    const auto query = QueryOfCommand(c.command, c.bytes);
    ASSERT_TRUE(query);
    EXPECT_EQ(*query, c.query);
    // The bytes on the wire read back as the same query, and the driver
    // sends the command the caller asked for.
    const auto read = ReadQuery(QueryBuffer(*query));
    ASSERT_TRUE(read);
    // The bytes written and then read give back the same query.
    EXPECT_EQ(*read, *query);
    const auto sent = CommandOfQuery(*read);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(SameCommand(*sent, c.command));
    // A log page refused through the device is asked once through the
    // adapter, and the driver sends the same command for it; nothing else
    // is asked again.
    const auto fallback = FallbackQuery(*query);
    // Only log-page queries have a fallback.
    ASSERT_EQ(fallback.has_value(), query->dataType == pq::kNvmeDataTypeLogPage);
    if (!fallback) continue;
    // The fallback changes only the property to the adapter's. Data type, request value and length
    // stay the same.
    EXPECT_EQ(fallback->propertyId, pq::kAdapterProperty);
    EXPECT_EQ(std::tie(fallback->dataType, fallback->requestValue, fallback->dataLength),
              std::tie(query->dataType, query->requestValue, query->dataLength));
    // A fallback has no fallback of its own, so a refused log page is asked again once at most.
    EXPECT_FALSE(FallbackQuery(*fallback));
    const auto sentAgain = CommandOfQuery(*fallback);
    ASSERT_TRUE(sentAgain);
    EXPECT_TRUE(SameCommand(*sentAgain, c.command));
  }
}

// Commands that cannot be expressed yield no query. This covers namespace 0, a length that differs
// from the buffer, an offset, and an empty buffer.
TEST(NvmeQuery, CommandsWindowsCannotExpressHaveNoQuery) {
  NvmeAdminCommand withOffset = Command(kNvmeOpGetLogPage, LogPageCdw10(kLogHealth, 512), kNsidAll);
  withOffset.cdw[2] = 512;  // log page offset
  // Each entry pairs a command with the size of the buffer offered for its data.
  const std::vector<std::pair<const char*, std::pair<NvmeAdminCommand, std::size_t>>> cases = {
      {"get features", {Command(0x0A, 0x02), 4096}},
      {"identify: active namespace list", {Command(kNvmeOpIdentify, 0x02), 4096}},
      {"identify: a controller ID", {Command(kNvmeOpIdentify, 0x00010001), 4096}},
      {"identify controller on a namespace", {Command(kNvmeOpIdentify, kCnsController, 1), 4096}},
      {"identify namespace 0", {Command(kNvmeOpIdentify, kCnsNamespace, 0), 4096}},
      {"log page of the handle's namespace",
       {Command(kNvmeOpGetLogPage, LogPageCdw10(kLogHealth, 512), 0, true), 512}},
      {"log page of another namespace",
       {Command(kNvmeOpGetLogPage, LogPageCdw10(kLogHealth, 512), 3), 512}},
      {"log page with a log specific field",
       {Command(kNvmeOpGetLogPage, LogPageCdw10(kLogHealth, 512) | 0x100, kNsidAll), 512}},
      {"log page length unlike the buffer",
       {Command(kNvmeOpGetLogPage, LogPageCdw10(kLogHealth, 512), kNsidAll), 4096}},
      {"log page at an offset", {withOffset, 512}},
      {"no data", {Command(kNvmeOpIdentify, kCnsController), 0}},
  };
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(QueryOfCommand(c.first, c.second));
  }
  // Nor does the driver take a query for them.
  NvmeQuery feature{pq::kAdapterProperty, 3, 0x02, 0, 0, 512};
  // CommandOfQuery refuses queries that no command could produce: here a data type other than
  // identify or log page, and a log page query with a non-zero value in its fourth field.
  EXPECT_FALSE(CommandOfQuery(feature));
  NvmeQuery offsetLog{pq::kAdapterProperty, pq::kNvmeDataTypeLogPage, kLogHealth, 512, 0, 512};
  EXPECT_FALSE(CommandOfQuery(offsetLog));
}

TEST(NvmeQuery, TheAnswerGivesItsDataAndReturnValueOrNothingWhenMalformed) {
  const NvmeQuery query{pq::kAdapterProperty, pq::kNvmeDataTypeLogPage, kLogHealth, 0, 0, 512};
  // QueryBuffer sizes the buffer to hold the query header and the requested data, and DataOfAnswer
  // returns a view into it.
  std::vector<std::uint8_t> buffer = QueryBuffer(query);
  const std::span<std::uint8_t> data = DataOfAnswer(buffer, query);
  ASSERT_EQ(data.size(), 512u);
  // Marks the first and last bytes, so data that was cut short or shifted is caught on read-back.
  data[0] = 0xA5;
  data[511] = 0x5A;
  // WriteAnswer reports the whole buffer as written.
  EXPECT_EQ(WriteAnswer(buffer, query, 0x1234), buffer.size());
  const auto answer = ReadAnswer(buffer, query);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->dw0, 0x1234u);
  ASSERT_EQ(answer->data.size(), 512u);
  EXPECT_EQ(answer->data.front(), 0xA5);
  EXPECT_EQ(answer->data.back(), 0x5A);

  // The protocol data's offset and length fields, located by adding their places within the
  // protocol data to the start of the query's specific data.
  const std::size_t dataOffset = pq::kSpecificData + protocol_data::kDataOffset;
  const std::size_t dataLength = pq::kSpecificData + protocol_data::kDataLength;
  const std::vector<std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>>>
      spoilt = {
          {"another version", [](auto& b) { WriteLe32(b, pq::kVersion, 40); }},
          {"data before the protocol data's end", [&](auto& b) { WriteLe32(b, dataOffset, 8); }},
          {"data past the buffer", [&](auto& b) { WriteLe32(b, dataOffset, 44); }},
          {"less data than asked", [&](auto& b) { WriteLe32(b, dataLength, 256); }},
          {"a cut answer", [](auto& b) { b.resize(40); }},
      };
  // Each damage is applied to a copy of the good buffer. Every damaged copy must read as nothing,
  // never as a partial answer.
  for (const auto& [name, spoil] : spoilt) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> bad = buffer;
    spoil(bad);
    EXPECT_FALSE(ReadAnswer(bad, query));
  }
}

}  // namespace
}  // namespace zentrova::platform::windows
