// The makers' table: what the rest of the program finds through it (the
// `--dump` names, the emulators, the tools pages).

#include "probes/makers.h"

#include <gtest/gtest.h>

#include <set>

#include "probes/dump_categories.h"
#include "support/machine.h"

namespace zentrova::probes {
namespace {

// The `--dump` help text lists these, in this order; scripts and users'
// habits depend on the names.
TEST(MakersTest, DumpNamesInCategoryOrder) {
  const std::vector<std::string_view> expected = {
      "ata",     "phison",  "smi",          "usbest",  "ite",    "sss",   "chipsbank",
      "alcormp", "skymedi", "skymedi-usb3", "icreate", "dm8261", "micov", "innostor"};
  EXPECT_EQ(CategoryNames(), expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CategoryFromName(expected[i]), core::Category{i}) << expected[i];
  }
}

TEST(MakersTest, DumpNameLookup) {
  struct Case {
    std::string_view name;
    std::optional<core::Category> category;
  };
  const Case cases[] = {
      {"ATA", core::kAtaCategory},  {"Skymedi-USB3", MakerCategory(8)},
      {"phison", MakerCategory(0)}, {"innostor", MakerCategory(12)},
      {"", std::nullopt},           {"skymedi-usb", std::nullopt},
      {"nvme-ssd", std::nullopt},  // an emulator, not a maker
  };
  for (const Case& c : cases) EXPECT_EQ(CategoryFromName(c.name), c.category) << c.name;
  EXPECT_EQ(FindMaker("skymedi-usb3"), &Makers()[8]);
  EXPECT_EQ(FindMaker("Phison"), nullptr);
}

// A maker's emulator is registered under the maker's name, so a machine
// file names a controller the way `--dump` does.
TEST(MakersTest, EveryMakerHasAnEmulatorOfItsName) {
  const auto emulators = zentrova::testing::Emulators();
  std::set<std::string_view> names;
  for (const Maker& maker : Makers()) {
    EXPECT_NE(emulators.Find(maker.name), nullptr) << maker.name;
    EXPECT_TRUE(names.insert(maker.name).second) << "twice: " << maker.name;
  }
}

}  // namespace
}  // namespace zentrova::probes
