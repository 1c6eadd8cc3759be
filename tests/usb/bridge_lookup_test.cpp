// The disk bridge of a USB device by a drive database: the USB entries of
// drivedb.h text, the bcdDevice revisions that tell an NVMe bridge from a
// SATA adapter with the same ID, the built-in list without a database, and
// text that is not a database.

#include "usb/bridge_lookup.h"

#include <gtest/gtest.h>

#include "usb/drive_bridge.h"

namespace zentrova::usb {
namespace {

using F = BridgeFamily;

// A few entries in the form of the real file: comments, joined literals,
// a disk entry, revisions of one ID before its other entries.
constexpr const char* kDatabase = R"db(/*
 * drivedb.h - drive database file
 */
/*
const drive_settings builtin_knowndrives[] = {
 */
  { "VERSION: 7.4 $Id: drivedb.h 5600 2024-01-01 $",
    "-", "-",
    "Version information",
    ""
  },
  { "Samsung based SSDs",
    "SAMSUNG SSD 8[56]0 .*", "", "",
    "-v 9,raw24(raw8),Power_On_Hours "
    "-v 177,raw48,Wear_Leveling_Count"
  },
  // Realtek
  { "USB: ; Realtek RTL9201", // USB->SATA
    "0x0bda:0x9201",
    "", // 0xf200
    "",
    "-d sat"
  },
  { "USB: ; Realtek RTL9211", // USB->PCIe (NVMe) or SATA
    "0x(0bda|2eb9):0x9211",
    ".*", // fall through to next entry and report ambiguous result
    "",
    "-d sntrealtek"
  },
  { "USB: ; Realtek RTL9211",
    "0x(0bda|2eb9):0x9211",
    "",
    "",
    ""
  },
  // JMicron
  { "USB: ; JMicron",
    "0x152d:0x0583", // USB->SATA adapter using default id of JMS583
    "0x(0414|3202|9128)",
    "",
    "-d sat"
  },
  { "USB: ; JMicron JMS583", // USB->PCIe (NVMe)
    "0x152d:0x0583",
    "0xXXXX",
    "",
    "-d sntjmicron"
  },
  { "USB: ; JMicron JMS581",
    "0x152d:0x[ab]581",
    "",
    "",
    "-d sntjmicron/sat"
  },
  { "USB: Samsung G2 Portable; JMicron",
    "0x04e8:0x6032",
    "0x0000",
    "",
    "-d usbjmicron"
  },
  { "USB: Samsung G2 Portable; ",
    "0x04e8:0x6032",
    "0x...[1-9]",
    "",
    "-d sat"
  },
  { "USB: ; ASMedia ASM2464PD", "0x174c:0x2463", "", "", "-d sntasmedia" },
  { "USB: Seagate Expansion; ", "0x0bc2:0x....", "", "", "-d sat" },
/*
}; // builtin_knowndrives[]
 */
)db";

struct Case {
  std::uint16_t vid, pid;
  std::optional<std::uint16_t> bcd;
  BridgeMatch expected;
};

void ExpectLookups(const BridgeDatabase& database, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(database.LookUp({c.vid, c.pid, c.bcd}), c.expected)
        << std::hex << c.vid << ":" << c.pid << " bcdDevice "
        << (c.bcd ? std::to_string(*c.bcd) : "unknown");
  }
}

TEST(BridgeLookup, FamilyAndNameFromTheDatabase) {
  const BridgeDatabase database = BridgeDatabase::Of(kDatabase);
  EXPECT_FALSE(database.builtIn());
  ExpectLookups(database, {
                              // SATA adapters with the NVMe bridge's ID, by revision.
                              {0x152D, 0x0583, 0x0414, {F::kSata, "JMicron"}},
                              {0x152D, 0x0583, 0x9128, {F::kSata, "JMicron"}},
                              // Another revision is named by no SATA entry: the NVMe bridge.
                              {0x152D, 0x0583, 0x0205, {F::kNvmeJmicron, "JMicron JMS583"}},
                              // No revision: no JMicron command, which would be a hardware
                              // reset on the SATA adapters.
                              {0x152D, 0x0583, std::nullopt, {F::kSata, "JMicron"}},
                              {0x0BDA, 0x9201, 0xF200, {F::kSata, "Realtek RTL9201"}},
                              {0x0BDA, 0x9211, 0x1000, {F::kNvmeRealtek, "Realtek RTL9211"}},
                              {0x2EB9, 0x9211, std::nullopt, {F::kSata, "Realtek RTL9211"}},
                              {0x152D, 0xB581, 0x0100, {F::kNvmeJmicron, "JMicron JMS581"}},
                              {0x174C, 0x2463, 0x0100, {F::kNvmeAsmedia, "ASMedia ASM2464PD"}},
                              // Two kinds of SATA pass-through are one family; the entry
                              // names the device when it names no bridge.
                              {0x04E8, 0x6032, 0x0000, {F::kSata, "JMicron"}},
                              {0x04E8, 0x6032, 0x0201, {F::kSata, "Samsung G2 Portable"}},
                              {0x0BC2, 0x2322, std::nullopt, {F::kSata, "Seagate Expansion"}},
                              // Not listed: a flash disk; an NVMe bridge this file does
                              // not name is looked up in the built-in list.
                              {0x090C, 0x1000, 0x1100, {}},
                              {0x0BDA, 0x9210, 0x2100, {F::kNvmeRealtek, "Realtek RTL9210"}},
                          });
  EXPECT_TRUE(database.NeedsRevision(0x152D, 0x0583));
  EXPECT_FALSE(database.NeedsRevision(0x0BDA, 0x9201));
  EXPECT_FALSE(database.NeedsRevision(0x090C, 0x1000));
}

TEST(BridgeLookup, BuiltInListWithoutADatabase) {
  for (const std::optional<std::string>& text :
       {std::optional<std::string>(), std::optional<std::string>("/* no entries */")}) {
    const BridgeDatabase database = BridgeDatabase::Of(text);
    EXPECT_TRUE(database.builtIn());
    ExpectLookups(database, {
                                {0x152D, 0x0583, 0x0414, {F::kSata, "JMicron"}},
                                {0x152D, 0x0583, 0x3202, {F::kSata, "JMicron"}},
                                {0x152D, 0x0583, 0x0100, {F::kNvmeJmicron, "JMicron JMS583"}},
                                {0x152D, 0x0583, std::nullopt, {F::kSata, "JMicron"}},
                                {0x152D, 0xA583, 0x0214, {F::kNvmeJmicron, "JMicron JMS583"}},
                                {0x152D, 0x0578, 0x0100, {F::kSata, "JMicron JMS578"}},
                                {0x0BDA, 0x9201, 0xF200, {F::kSata, "Realtek RTL9201"}},
                                {0x0BDA, 0x9210, 0x2100, {F::kNvmeRealtek, "Realtek RTL9210"}},
                                {0x0BDA, 0x9211, 0x1000, {F::kNvmeRealtek, "Realtek RTL9211"}},
                                {0x174C, 0x2362, 0x0100, {F::kNvmeAsmedia, "ASMedia ASM2362"}},
                                {0x174C, 0x2463, 0x0100, {F::kNvmeAsmedia, "ASMedia ASM2464PD"}},
                                {0x174C, 0x55AA, 0x0100, {F::kSata, "ASMedia ASM105x/115x"}},
                                {0x090C, 0x1000, 0x1100, {}},
                            });
  }
}

// A database older than the SATA adapters' revisions names every 152D:0583
// the NVMe bridge; the built-in revisions still keep the NVMe command away
// from those adapters, and the built-in list answers for the IDs it does
// not name (0BDA:9201 among them).
TEST(BridgeLookup, BuiltInListBeforeAndAfterAnOlderDatabase) {
  const BridgeDatabase database = BridgeDatabase::Of(
      std::string(R"({ "USB: ; JMicron JMS583", "0x152d:0x0583", "", "", "-d sntjmicron" },)"));
  ExpectLookups(database, {
                              {0x152D, 0x0583, 0x0414, {F::kSata, "JMicron"}},
                              {0x152D, 0x0583, 0x0205, {F::kNvmeJmicron, "JMicron JMS583"}},
                              // An ID the file does not name: the built-in list's.
                              {0x0BDA, 0x9201, 0xF200, {F::kSata, "Realtek RTL9201"}},
                              {0x090C, 0x1000, 0x1100, {}},
                          });
}

// Text that is not a database, or entries that are not of the kept form,
// are skipped; the entries around them are read.
TEST(DriveDatabase, MalformedEntriesAreSkipped) {
  const std::string good = R"({ "USB: ; Good", "0x1111:0x2222", "", "", "-d sat" },)";
  const struct {
    const char* what;
    std::string entry;
  } cases[] = {
      {"four strings", R"({ "USB: ; Bad", "0x1111:0x2222", "", "-d sat" },)"},
      {"six strings", R"({ "USB: ; Bad", "0x1111:0x2222", "", "", "-d sat", "" },)"},
      {"no comma", R"({ "USB: ; Bad" "0x1111:0x2222" "" "" "-d sat" },)"},
      {"not a string", R"({ "USB: ; Bad", 0x1111, "", "", "-d sat" },)"},
      {"unknown escape", R"({ "USB: ; Bad\q", "0x1111:0x2222", "", "", "-d sat" },)"},
      {"line break in a string",
       "{ \"USB: ; Bad\n\", \"0x1111:0x2222\", \"\", \"\", \"-d sat\" },"},
      {"other option", R"({ "USB: ; Bad", "0x1111:0x2222", "", "", "-v 9,raw48" },)"},
      {"two types", R"({ "USB: ; Bad", "0x1111:0x2222", "", "", "-d sat usbcypress" },)"},
      {"empty ID pattern", R"({ "USB: ; Bad", "", "", "", "-d sat" },)"},
      {"pattern that does not compile", R"({ "USB: ; Bad", "0x(1111:0x2222", "", "", "-d sat" },)"},
      {"counted repetition", R"({ "USB: ; Bad", "0x1{4}:0x2222", "", "", "-d sat" },)"},
      {"back-reference", R"({ "USB: ; Bad", "0x(1)\\1\\1\\1:0x2222", "", "", "-d sat" },)"},
      {"repeated group", R"({ "USB: ; Bad", "(0x1111:0x2222)*", "", "", "-d sat" },)"},
      {"too many repetitions", R"({ "USB: ; Bad", "0.*1.*1.*1.*1.*:0x2222", "", "", "-d sat" },)"},
      {"too long", R"({ "USB: ; Bad", ")" + std::string(200, '.') + R"(", "", "", "-d sat" },)"},
      {"bad revision pattern", R"({ "USB: ; Bad", "0x1111:0x2222", "0x[", "", "-d sat" },)"},
      {"stray text", "garbage here\n"},
      {"unterminated comment", "/* ..."},
      {"unterminated string", "{ \"USB: ; Bad"},
  };
  for (const auto& c : cases) {
    // The malformed entry before a good one, and alone at the end.
    const auto before = ReadUsbEntries(c.entry + "\n" + good);
    const auto after = ReadUsbEntries(good + "\n" + c.entry);
    const bool swallowsTheRest = std::string_view(c.what) == "unterminated comment";
    ASSERT_EQ(before.size(), swallowsTheRest ? 0u : 1u) << c.what;
    ASSERT_EQ(after.size(), 1u) << c.what;
    EXPECT_EQ(after[0].bridge, "Good") << c.what;
    if (!before.empty()) {
      EXPECT_EQ(before[0].bridge, "Good") << c.what;
    }
  }
  EXPECT_TRUE(
      ReadUsbEntries(std::string(platform::kDriveDatabaseMaxBytes + 1, ' ') + good).empty());
  const auto braced = ReadUsbEntries("{\n" + good + "\n};");
  ASSERT_EQ(braced.size(), 1u) << "an entry inside an outer brace";
}

TEST(DriveBridge, RevisionOfTheRowsDeviceInTheWalk) {
  const std::vector<std::string> records = {
      "0200#090c#1000#1100#SMI#USB DISK#AA01#200#mA",
      "0300#152d#0583#0414#JMicron#USB to SATA#SERIAL-A#896#mA",
      "0300#152d#0583#0205#JMicron#NVMe#SERIAL-B#896#mA",
      "0300#0bda#9201#f200#Realtek#RTL9201#896#mA",
  };
  EXPECT_EQ(RevisionInRecords(records, 0x152D, 0x0583, "serial-a"), 0x0414);
  EXPECT_EQ(RevisionInRecords(records, 0x152D, 0x0583, "SERIAL-B"), 0x0205);
  // Two devices of the ID and no serial to tell them apart.
  EXPECT_EQ(RevisionInRecords(records, 0x152D, 0x0583, ""), std::nullopt);
  // A serial no record holds: another device's revision is not taken.
  EXPECT_EQ(RevisionInRecords(records, 0x152D, 0x0583, "OTHER"), std::nullopt);
  EXPECT_EQ(RevisionInRecords(records, 0x0BDA, 0x9201, "OTHER"), std::nullopt);
  EXPECT_EQ(RevisionInRecords(records, 0x0BDA, 0x9201, ""), 0xF200);
  EXPECT_EQ(RevisionInRecords(records, 0x174C, 0x2362, ""), std::nullopt);
  EXPECT_EQ(RevisionInRecords({"0200#zz#1000#1100", "0200#090c"}, 0x090C, 0x1000, ""),
            std::nullopt);
}

}  // namespace
}  // namespace zentrova::usb
