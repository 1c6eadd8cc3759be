/*
 * Tests the byte-level USB descriptor parsers and the instance-ID token parsers against hand-built
 * answers. Device descriptors are checked for little-endian fields and for zeros where the answer
 * was cut short. String descriptors are built by a local helper and reduced to tokens.
 * Configuration walks run table-driven over malformed lengths. VID, PID and serial numbers are cut
 * from instance IDs, with at most nine tokens seen.
 */
#include "usb/usb_descriptors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "usb/instance_id.h"

namespace zentrova::usb {
namespace {

using ::testing::ElementsAre;

// Builds a string descriptor answer: a length byte of 2 + 2 per code unit, type 3, then each code
// unit low byte first, so u"AB" gives {6, 3, 'A', 0, 'B', 0}.
std::vector<std::uint8_t> Utf16Descriptor(const std::u16string& text) {
  std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
  for (char16_t c : text) {
    d.push_back(static_cast<std::uint8_t>(c));
    d.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return d;
}

TEST(UsbDescriptors, DeviceDescriptorValuesAreLittleEndianAndShortAnswersReadZero) {
  // Fields are little-endian: bytes 2-3 (0x00, 0x02) give bcdUSB 0x0200, and bytes 8-9 (0x0C,
  // 0x09) give idVendor 0x090C.
  const std::vector<std::uint8_t> full{18,   1,    0x00, 0x02, 0,    0, 0, 64, 0x0C,
                                       0x09, 0x00, 0x10, 0x00, 0x11, 1, 2, 3,  1};
  const DeviceDescriptor d = ParseDeviceDescriptor(full);
  EXPECT_EQ(d.bcdUSB, 0x0200);
  EXPECT_EQ(d.idVendor, 0x090C);
  EXPECT_EQ(d.idProduct, 0x1000);
  EXPECT_EQ(d.bcdDevice, 0x1100);
  EXPECT_EQ(d.iManufacturer, 1);
  EXPECT_EQ(d.iProduct, 2);
  EXPECT_EQ(d.iSerialNumber, 3);

  // Nine bytes end after idVendor's low byte, so idVendor keeps only 0x0C and every later field
  // reads zero.
  const std::vector<std::uint8_t> cut(full.begin(), full.begin() + 9);
  const DeviceDescriptor s = ParseDeviceDescriptor(cut);
  EXPECT_EQ(s.idVendor, 0x000C);  // high byte not returned
  EXPECT_EQ(s.idProduct, 0);
  EXPECT_EQ(s.iSerialNumber, 0);
}

TEST(UsbDescriptors, StringTokenKeepsLowBytesOfTheFirstFiftyCodeUnits) {
  EXPECT_EQ(StringToken(Utf16Descriptor(u"USB DISK")), "USB DISK");
  // U+4E2D loses its high byte; U+0100 has a zero low byte and is dropped.
  EXPECT_EQ(StringToken(Utf16Descriptor(u"A\u4E2D\u0100B")), "A-B");
  // Sixty code units give a length byte of 122, yet only the first fifty become the token.
  EXPECT_EQ(StringToken(Utf16Descriptor(std::u16string(60, u'x'))), std::string(50, 'x'));
  // An odd-length answer: the last code unit's low byte is kept.
  EXPECT_EQ(StringToken(std::vector<std::uint8_t>{6, 3, 'a', 0, 'b'}), "ab");
  EXPECT_EQ(StringToken(std::vector<std::uint8_t>{}), "");
  // The first language ID is the little-endian word after the two header bytes; with its high byte
  // missing, only 0x09 is read.
  EXPECT_EQ(FirstLanguage(std::vector<std::uint8_t>{4, 3, 0x09, 0x04}), 0x0409);
  EXPECT_EQ(FirstLanguage(std::vector<std::uint8_t>{4, 3, 0x09}), 0x0009);
}

struct ConfigurationCase {
  const char* name;
  std::vector<std::uint8_t> answer;
  // Each pair is one configuration the walk is expected to yield, in order.
  std::vector<std::pair<int, int>> expected;  // iConfiguration, bMaxPower
};

class ConfigurationWalk : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(ConfigurationWalk, StaysInsideTheAnswer) {
  const ConfigurationCase& c = GetParam();
  // An exact-size copy, so a read past the end is caught by the sanitizer.
  const std::vector<std::uint8_t> exact(c.answer);
  std::vector<std::pair<int, int>> got;
  // Each yielded configuration becomes one pair, so the expected list also fixes the number and
  // order of configurations found.
  for (const ConfigurationValues& v : ConfigurationDescriptors(exact)) {
    got.emplace_back(v.iConfiguration, v.bMaxPower);
  }
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfigurationWalk,
    ::testing::Values(
        ConfigurationCase{"standard",
                          {9, 2, 32,   0, 1, 1, 0, 0x80, 0x32,  //
                           9, 4, 0,    0, 2, 8, 6, 80,   0,     //
                           7, 5, 0x81, 2, 0, 2, 0, 7,    5,    2, 2, 0, 2, 0},
                          {{0, 0x32}}},
        ConfigurationCase{"configuration string", {9, 2, 9, 0, 1, 1, 4, 0x80, 50}, {{4, 50}}},
        ConfigurationCase{"zero length ends the walk", {0, 2, 9, 0, 1, 1, 0, 0x80, 50}, {}},
        ConfigurationCase{"cut before bMaxPower", {9, 2, 9, 0, 1, 1, 0, 0x80}, {}},
        ConfigurationCase{"length runs past the end", {9, 4, 0, 0, 0, 0, 0, 0, 0, 200, 2}, {}},
        ConfigurationCase{"one byte", {9}, {}}, ConfigurationCase{"empty", {}, {}},
        ConfigurationCase{
            "length shorter than a configuration", {1, 2, 2, 0, 0, 0, 7, 0, 9}, {{7, 9}}}),
    [](const auto& info) {
      // Case names go into test names, so every character that is not a letter or digit becomes an
      // underscore.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(InstanceId, VidAndPidFromTheTokensOfAnId) {
  // VID_ and PID_ values are returned as the text after the prefix, not as numbers.
  const VidPid usb = ParseVidPid("USB\\VID_090C&PID_1000\\AA00000000000489");
  EXPECT_EQ(usb.vid, "090C");
  EXPECT_EQ(usb.pid, "1000");
  const VidPid composite = ParseVidPid("USB\\VID_1234&PID_5678&MI_00\\7&1&0");
  EXPECT_EQ(composite.vid, "1234");
  EXPECT_EQ(composite.pid, "5678");
  // PCI IDs use VEN_ and DEV_ tokens, so neither field is set.
  const VidPid pci = ParseVidPid("PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA");
  EXPECT_FALSE(pci.vid);
  EXPECT_FALSE(pci.pid);
}

TEST(InstanceId, SerialNumberIsTheNextToLastTokenUnlessTheIdWasMadeUp) {
  EXPECT_EQ(
      ParseSerialNumber("USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\AA00000000000489&0"),
      "AA00000000000489");
  // An ID whose next-to-last token is made up yields an empty serial.
  EXPECT_EQ(ParseSerialNumber("USBSTOR\\DISK&VEN_X&PROD_Y&REV_1.00\\7&2A3B4C5D&0"), "");
  // This ID has no token after the serial, so nothing is returned.
  EXPECT_EQ(ParseSerialNumber("USBSTOR\\DISK&VEN_X&PROD_Y&REV_1.00\\SERIAL"), "");
  EXPECT_EQ(ParseSerialNumber("USBSTOR\\DISK\\A&B&C&D"), "C");
  EXPECT_EQ(ParseSerialNumber(""), "");
  EXPECT_EQ(ParseSerialNumber("\\\\\\"), "");
}

TEST(InstanceId, CutsYieldAtMostNineNonEmptyTokens) {
  // Repeated, leading and trailing delimiters leave empty pieces, and none of them are kept.
  EXPECT_THAT(CutTokens("&&a&&b&", "&"), ElementsAre("a", "b"));
  // Eleven pieces are cut down to kMaxTokens.
  EXPECT_EQ(CutTokens("1&2&3&4&5&6&7&8&9&10&11", "&").size(), kMaxTokens);
  // The tenth token is not seen: its VID does not count.
  EXPECT_FALSE(ParseVidPid("A\\B\\C\\D\\E\\F\\G\\H\\I\\VID_1234").vid);
}

}  // namespace
}  // namespace zentrova::usb
