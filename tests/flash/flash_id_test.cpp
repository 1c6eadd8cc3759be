/*
 * Checks the flash ID table's layout and contents, then checks DecodeFlashId against IDs paired
 * with their expected descriptions. The table test walks every entry, each a fixed-length ID, a
 * '|' and a cell type, and counts the cell types and the distinct IDs. The decode cases build
 * their expected text with Described, so the vendor, type and padded ID are laid out the same way
 * each time. The cases cover IDs listed twice in the table, where the later entry's type is
 * expected, a Toshiba device-code rule, vendors with no table match, and malformed or wrong-length
 * input.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "flash/decode_flash_id.h"
#include "flash/flash_id_table.h"

namespace zentrova::flash {
namespace {

TEST(FlashIdTable, HoldsTheKnownCountsOfEachCellType) {
  std::map<std::string, int> perType;
  std::set<std::string> distinctIds;
  for (std::string_view entry : kFlashIdTable) {
    // Each entry must be exactly kFlashIdEntryLength long, with the separator right after the ID,
    // so the two substrings below split it cleanly into the ID and the type.
    ASSERT_EQ(entry.size(), kFlashIdEntryLength) << entry;
    ASSERT_EQ(entry[kFlashIdLength], '|') << entry;
    ++perType[std::string(entry.substr(kFlashIdLength + 1))];
    distinctIds.insert(std::string(entry.substr(0, kFlashIdLength)));
  }
  // The type counts total 476 entries (183 + 232 + 61), but only 462 IDs are distinct, so 14
  // entries repeat an ID that already appears in the table.
  EXPECT_EQ(perType, (std::map<std::string, int>{{"SLC", 183}, {"MLC", 232}, {"TLC", 61}}));
  EXPECT_EQ(distinctIds.size(), 462u);
  EXPECT_EQ(kFlashIdTable.front(), "98DE9532|MLC");
  // The same ID appears at two indices with different types; the decode case below expects the
  // later one, SLC.
  EXPECT_EQ(kFlashIdTable[91], "98DA8095|MLC");  // entry 92
  EXPECT_EQ(kFlashIdTable[94], "98DA8095|SLC");  // entry 95
  EXPECT_EQ(kFlashIdTable.back(), "ADBA8055|SLC");
}

// The full description for a vendor, a type and an ID.
std::string Described(const std::string& vendor14, const std::string& type, const std::string& id) {
  std::string idPadded = id;
  // Pads the ID with spaces to at least 14 characters and keeps a longer ID whole, so "9894"
  // becomes "9894" followed by ten spaces.
  idPadded.resize(std::max<std::size_t>(id.size(), 14), ' ');
  return vendor14 + "Type:" + type + "  \r\nFlash ID        : " + idPadded;
}

struct DecodeCase {
  const char* what;
  std::string id;
  std::string expected;
};

class DecodeFlashIdTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFlashIdTest, GivesTheDescription) {
  // The case's label goes into the failure message, so a wrong result names the case it came from.
  EXPECT_EQ(DecodeFlashId(GetParam().id), GetParam().expected) << GetParam().what;
}

const std::string kToshiba = "Toshiba       ";
const std::string kSamsung = "Samsung       ";
// The blank vendor field is expected both for a maker code with no known vendor and for input too
// short to hold a maker code.
const std::string kNoVendor(14, ' ');

// When only a vendor is found, the expected text is the 14-character vendor field alone, with no
// Type or Flash ID part. A maker code is matched as written, so "ec" finds no vendor, while "98",
// which is all digits, still finds Toshiba. Neither lower-case ID matches the upper-case table.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeFlashIdTest,
    ::testing::Values(
        DecodeCase{"first entry", "98DE9532", Described(kToshiba, "MLC", "98DE9532")},
        DecodeCase{"MLC then SLC: the later entry wins", "98DA8095",
                   Described(kToshiba, "SLC", "98DA8095")},
        DecodeCase{"MLC then SLC", "9879A5C0", Described(kToshiba, "SLC", "9879A5C0")},
        DecodeCase{"MLC then TLC", "98EE9532", Described(kToshiba, "TLC", "98EE9532")},
        DecodeCase{"device code 98 beats the table's MLC", "9898CA90",
                   Described(kToshiba, "TLC", "9898CA90")},
        DecodeCase{"device code 98, table MLC", "9898F190", Described(kToshiba, "TLC", "9898F190")},
        DecodeCase{"device code 98, table TLC", "98989898", Described(kToshiba, "TLC", "98989898")},
        DecodeCase{"device code 94 without the table", "98940000",
                   Described(kToshiba, "MLC", "98940000")},
        DecodeCase{"device code 80 without the table", "9880FFFF",
                   Described(kToshiba, "SLC", "9880FFFF")},
        DecodeCase{"device code rule for a short Toshiba ID", "9894",
                   Described(kToshiba, "MLC", "9894")},
        DecodeCase{"device code rule is Toshiba's only", "45940000", "SanDisk       "},
        DecodeCase{"Samsung not in the table", "ECFFFFFF", kSamsung},
        DecodeCase{"Hynix in the table", "ADD7949A",
                   Described("Hynix         ", "MLC", "ADD7949A")},
        DecodeCase{"Intel", "8968244A", Described("Intel         ", "MLC", "8968244A")},
        DecodeCase{"Micron", "2CD3902E", Described("Micron        ", "SLC", "2CD3902E")},
        DecodeCase{"SanDisk", "45DE9892", Described("SanDisk       ", "TLC", "45DE9892")},
        DecodeCase{"maker without a vendor, in the table", "C8D51429",
                   Described(kNoVendor, "MLC", "C8D51429")},
        DecodeCase{"two IDs joined", "ECD79472_ECD79472", kSamsung},
        DecodeCase{"a longer text never matches the table", "98DE95320", kToshiba},
        DecodeCase{"a shorter text never matches the table", "ECD7947", kSamsung},
        DecodeCase{"empty", "", kNoVendor}, DecodeCase{"one character", "9", kNoVendor},
        DecodeCase{"lower-case Samsung", "ecd79472", kNoVendor},
        DecodeCase{"lower-case Toshiba with letters in the device code", "98de9532", kToshiba}));

}  // namespace
}  // namespace zentrova::flash
