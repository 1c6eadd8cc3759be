// The storage device descriptor: laid out by the simulated machine (and
// the Linux backend) and read back by the scan and the capture.

#include "platform/storage_descriptor.h"

#include <gtest/gtest.h>

#include "platform/byte_order.h"
#include "support/machine.h"

namespace zentrova::platform {
namespace {

namespace sd = storage_descriptor;
using Bytes = std::vector<std::uint8_t>;

// The text at an offset field, read here byte by byte so that the layout is
// checked without the parser under test: "<absent>" for offset 0, and a
// text without its zero ends with the bytes.
std::string RawText(const Bytes& d, std::size_t offsetField) {
  const std::size_t at = ReadLe32(d, offsetField);
  if (at == 0) return "<absent>";
  std::string text;
  for (std::size_t i = at; i < d.size() && d[i] != 0; ++i) text.push_back(static_cast<char>(d[i]));
  return text;
}

Bytes DescriptorOf(const std::string& descriptorJson) {
  auto m = testing::MachineFromText(R"({ "drives": [ { "root": "E:\\", "descriptor": )" +
                                    descriptorJson + " } ] }");
  const auto d = m->StorageDescriptor(m->Open("\\\\.\\E:", Access::kQuery));
  return d ? *d : Bytes{};
}

// A text too long for the 4096 bytes costs only what does not fit: the
// descriptor stays, with its bus, the text is cut with its zero kept, and
// a text after it that finds no room is absent.
TEST(StorageDescriptor, OverLongTextIsCutAndTheRestKept) {
  const std::string longText(5000, 'x');
  struct Case {
    const char* name;
    std::string json;
    std::string vendor, product, serial;
  };
  const Case cases[] = {
      {"long serial, the last text",
       R"({ "busType": 7, "vendor": "V", "product": "P", "serial": ")" + longText + R"(" })", "V",
       "P", std::string(4096 - 44 - 1, 'x')},
      {"long vendor, the first text",
       R"({ "busType": 7, "vendor": ")" + longText + R"(", "product": "P", "serial": "S" })",
       std::string(4096 - 40 - 1, 'x'), "<absent>", "<absent>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes d = DescriptorOf(c.json);
    ASSERT_EQ(d.size(), sd::kMaxSize);
    EXPECT_EQ(ReadLe32(d, 4), sd::kMaxSize);  // Size
    EXPECT_EQ(ReadLe32(d, sd::kBusType), sd::kBusUsb);
    EXPECT_EQ(d.back(), 0);
    EXPECT_EQ(RawText(d, sd::kVendorIdOffset), c.vendor);
    EXPECT_EQ(RawText(d, sd::kProductIdOffset), c.product);
    EXPECT_EQ(RawText(d, sd::kSerialNumberOffset), c.serial);
  }
}

// A NUL inside a text would end it early for every reader: it is laid out
// as a blank, so the text keeps its length.
TEST(StorageDescriptor, NulInsideATextBecomesABlank) {
  const Bytes d = DescriptorOf(R"({ "busType": 7, "vendor": "AB\u0000CD", "product": "P" })");
  EXPECT_EQ(RawText(d, sd::kVendorIdOffset), "AB CD");
  EXPECT_EQ(RawText(d, sd::kProductIdOffset), "P");
}

TEST(StorageDescriptor, ParsedAsBuilt) {
  const StorageDescriptorFields fields{.busType = sd::kBusNvme,
                                       .vendor = "",
                                       .product = "Disk ",
                                       .revision = std::nullopt,
                                       .serial = "S1"};
  const Bytes d =
      BuildStorageDescriptor(fields, {.peripheralType = sd::kPeripheralOptical, .removable = true});
  EXPECT_EQ(ParseStorageDescriptor(d), fields);
  EXPECT_EQ(ReadLe32(d, sd::kVersion), sd::kFixedSize);
  EXPECT_EQ(d[sd::kDeviceType], sd::kPeripheralOptical);
  EXPECT_EQ(d[sd::kRemovableMedia], 1);
}

// What a system may hand back: cut short, offsets beyond the bytes, a text
// running to the end of the buffer without its zero.
TEST(StorageDescriptor, ParsesWhatTheBytesHold) {
  Bytes d(48, 0);
  WriteLe32(d, sd::kBusType, sd::kBusSata);
  WriteLe32(d, sd::kVendorIdOffset, 40);
  WriteLe32(d, sd::kProductIdOffset, 48);     // just past the end
  WriteLe32(d, sd::kSerialNumberOffset, 44);  // no zero before the end
  const std::string text("ABC\0WXYZ", 8);
  std::copy(text.begin(), text.end(), d.begin() + 40);
  const StorageDescriptorFields got = ParseStorageDescriptor(d);
  EXPECT_EQ(got.busType, sd::kBusSata);
  EXPECT_EQ(got.vendor, "ABC");
  EXPECT_EQ(got.product, std::nullopt);
  EXPECT_EQ(got.revision, std::nullopt);
  EXPECT_EQ(got.serial, "WXYZ");
  EXPECT_EQ(ParseStorageDescriptor(Bytes(20, 0)), StorageDescriptorFields{});
}

}  // namespace
}  // namespace zentrova::platform
