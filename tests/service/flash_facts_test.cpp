// The READ ID conventions of the shipped data and the capacity check.

#include "service/flash_facts.h"

#include <gtest/gtest.h>

#include "service/capacity_check.h"
#include "service/knowledge.h"

namespace zentrova::service {
namespace {

class FlashFactsTest : public ::testing::Test {
 protected:
  FlashFacts Decode(std::string_view id) const {
    return DecodeFlashFacts(knowledge.conventions, id);
  }
  Knowledge knowledge = LoadKnowledge(ShippedKnowledgeTexts());
};

struct Expected {
  std::string id;
  std::string maker;
  std::optional<std::uint64_t> mib;
  std::optional<std::uint32_t> dies;
  std::string cell;
  std::optional<std::uint32_t> page;
  std::optional<std::uint32_t> block;
};

TEST_F(FlashFactsTest, FiguresComeOnlyFromARuleThatCoversTheId) {
  const std::vector<Expected> cases = {
      // Large-page MLC: density, dies and cell type; page and block need bytes 5-6.
      {"98DE9482", "Toshiba", 8192, 1, "MLC", {}, {}},
      {"98DE9532", "Toshiba", 8192, 2, "MLC", {}, {}},
      {"ECD798CA", "Samsung", 4096, 1, "TLC", {}, {}},
      // Large-page SLC: the fourth byte gives page and block.
      {"98DC9026", "Toshiba", 512, 1, "SLC", 4096, 256 * 1024},
      {"98DC9115", "Toshiba", 512, 2, "SLC", 2048, 128 * 1024},
      // Small page: fixed page, block from the table; no dies figure.
      {"EC76A5C0", "Samsung", 64, {}, "SLC", 512, 16 * 1024},
      // A device code no rule lists (a 16-bit code, a maker's own code).
      {"984A9AB2", "Toshiba", {}, {}, "", {}, {}},
      {"2C48044A", "Micron", {}, {}, "", {}, {}},
      // A maker code no rule lists; texts that are no READ ID.
      {"C8D51429", "", {}, {}, "", {}, {}},
      {"98DE95", "", {}, {}, "", {}, {}},
      {"98DE95ZZ", "", {}, {}, "", {}, {}},
      {"98DE9532_ECD798CA", "", {}, {}, "", {}, {}},
  };
  for (const Expected& e : cases) {
    const FlashFacts f = Decode(e.id);
    EXPECT_EQ(f.makerName, e.maker) << e.id;
    EXPECT_EQ(f.chipEnableMib, e.mib) << e.id;
    EXPECT_EQ(f.diesPerChipEnable, e.dies) << e.id;
    EXPECT_EQ(f.cellType, e.cell) << e.id;
    EXPECT_EQ(f.pageBytes, e.page) << e.id;
    EXPECT_EQ(f.blockBytes, e.block) << e.id;
    for (const std::string& rule : f.rulesUsed) {
      EXPECT_FALSE(knowledge.conventions.sources.at(rule).empty()) << e.id << " " << rule;
    }
  }
}

TEST_F(FlashFactsTest, CapacityCheckFlagsAFakeAndPassesAGenuineDisk) {
  const FlashFacts eightGigabytes = Decode("98DE9482");
  EXPECT_EQ(CheckCapacity(eightGigabytes, "1", "1", "65536").line,
            "Capacity check: the flash holds about 8 GiB, the device claims 64 GiB: likely a fake "
            "capacity");
  EXPECT_EQ(CheckCapacity(eightGigabytes, "1", "1", "65536").verdict, CapacityVerdict::kLikelyFake);
  const CapacityCheck genuine = CheckCapacity(eightGigabytes, "1", "1", "7632");
  EXPECT_EQ(genuine.verdict, CapacityVerdict::kConsistent);
  EXPECT_EQ(genuine.line,
            "Capacity check: the flash holds about 8 GiB, the device claims 7.5 GiB: the flash can "
            "hold it");
  // Two chips with two chip enables each: 4 x 8 GiB.
  EXPECT_EQ(CheckCapacity(eightGigabytes, "2", "2", "30000").verdict, CapacityVerdict::kConsistent);
}

TEST_F(FlashFactsTest, CapacityCheckSaysWhenNoCheckIsPossible) {
  const FlashFacts known = Decode("98DE9482");
  struct NoCheck {
    FlashFacts facts;
    std::string cns, ces, capacity, why;
  };
  const std::vector<NoCheck> cases = {
      {Decode("2C48044A"), "1", "1", "7632", "the density of this flash ID is unknown"},
      {known, "", "1", "7632", "the flash counts are unknown"},
      {known, "1", "x", "7632", "the flash counts are unknown"},
      {known, "1", "1000", "7632", "the flash counts are unknown"},
      {known, "1", "1", "", "the capacity the device claims is unknown"},
      {known, "1", "1", "0", "the capacity the device claims is unknown"},
  };
  for (const NoCheck& c : cases) {
    const CapacityCheck check = CheckCapacity(c.facts, c.cns, c.ces, c.capacity);
    EXPECT_EQ(check.verdict, CapacityVerdict::kNoCheck);
    EXPECT_EQ(check.line, "Capacity check: no check is possible: " + c.why);
  }
}

}  // namespace
}  // namespace zentrova::service
