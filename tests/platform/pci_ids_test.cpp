// The vendor names of a pci.ids database: vendor lines only, whatever
// else the file holds, and the text written for a set of vendors reads
// back as that set.

#include "platform/pci_ids.h"

#include <gtest/gtest.h>

namespace zentrova::platform {
namespace {

TEST(PciIds, ReadsVendorLinesAndNothingElse) {
  const std::string text =
      "#\tList of PCI ID's\n"
      "# 144d  a comment that looks like a vendor\n"
      "\n"
      "10de  NVIDIA Corporation\n"
      "\t0020  NV4 [Riva TNT]\n"
      "\t\t1043 0200  V3400 TNT\n"
      "144D  Samsung Electronics Co Ltd\r\n"
      "1e0f  KIOXIA Corporation\n"
      "1e0f  A second line of the same ID\n"
      "12g4  not hex\n"
      "1234 one space only\n"
      "5678  \n"
      "C 01  Mass storage controller\n"
      "\t08  Non-Volatile memory controller\n"
      "2646  Kingston Technology Company, Inc.";  // no final line break
  const std::map<std::uint16_t, std::string> expected = {
      {0x10DE, "NVIDIA Corporation"},
      {0x144D, "Samsung Electronics Co Ltd"},
      {0x1E0F, "KIOXIA Corporation"},
      {0x2646, "Kingston Technology Company, Inc."},
  };
  EXPECT_EQ(ReadPciVendors(text), expected);
  EXPECT_TRUE(ReadPciVendors("").empty());
}

TEST(PciIds, WrittenVendorsReadBack) {
  const std::map<std::uint16_t, std::string> vendors = {
      {0x0001, "SafeNet (wrong ID)"}, {0x144D, "Samsung Electronics Co Ltd"}, {0xFFFF, "Last"}};
  EXPECT_EQ(PciIdsText(vendors),
            "0001  SafeNet (wrong ID)\n144d  Samsung Electronics Co Ltd\nffff  Last\n");
  EXPECT_EQ(ReadPciVendors(PciIdsText(vendors)), vendors);
}

}  // namespace
}  // namespace zentrova::platform
