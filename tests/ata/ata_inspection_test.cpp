// ATA identification and the solid-state disk commands through simulated
// machines: hard disks and solid-state disks with several letters, the
// health layouts, the SandForce and Marvell pairs and their trace.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ata_scan.h"
#include "support/memory_files.h"

namespace zentrova::ata::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kIdentify[] = "00 00 00 00 00 A0 EC";

// IDENTIFY data of a SATA 3 hard disk at 7200 rpm with S.M.A.R.T, 48-bit
// LBA, APM and NCQ.
constexpr char kHardDisk[] = R"("hdd": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC",
    "data": { "size": 512, "words": { "76": "0x010E", "82": "0x0001", "83": "0x0408", "217": "0x1C20" },
              "ataString": { "27-46": "WDC WD10EZEX" } } } ] })";

// A solid-state disk: the IDENTIFY answer with the given word 76, and the
// rules that follow it.
std::string Ssd(const std::string& name, const std::string& word76, const std::string& rules) {
  // One "devices" member: the IDENTIFY rule with word 76 as given and the other words fixed, then
  // any extra rules after a comma; with empty rules the list holds the IDENTIFY rule alone, so
  // every other request fails.
  return "\"" + name + R"(": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC",
    "data": { "size": 512, "words": { "76": ")" +
         word76 +
         R"(", "82": "0x0001", "83": "0x0400", "169": "0x0001", "217": "0x0001" },
              "ataString": { "10-19": "  S0Z4NEAC123456", "23-26": "CXM03B1Q", "27-46": "SAMSUNG SSD 830 Series" } } })" +
         (rules.empty() ? "" : ", " + rules) + "] }";
}

// A hard disk is identified like a solid-state disk, for each of its
// letters, and goes on to the partition steps; it gets no SSD health
// fields, and asks for S.M.A.R.T. data (which this one does not give).
TEST(AtaInspection, HardDiskIsIdentifiedForEachLetter) {
  // Both letters name the same device on physical drive 0, so each letter sends its own IDENTIFY.
  // The capacity comes from the physicalDrives geometry: 121601 × 255 × 63 sectors of 512 bytes is
  // 1000202273280 bytes, and dividing by 1048576 gives 953867.4, shown as "953867".
  AtaScan scan(Machine(SataDrive('C', 0, "hdd") + "," + SataDrive('D', 0, "hdd"), kHardDisk,
                       R"("physicalDrives": { "0": { "geometry": { "cylinders": 121601,
                          "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } } })"));
  for (char letter : {'C', 'D'}) {
    const core::Row& r = scan.row(letter);
    EXPECT_EQ(r[core::SataGeneration], "SATA 3") << letter;
    EXPECT_EQ(r[core::AtaFeatures], "S.M.A.R.T, 48bit LBA, APM, NCQ");
    EXPECT_EQ(r[core::VidText], "0000");
    EXPECT_EQ(r[core::FriendlyName], "WDC WD10EZEX");
    EXPECT_EQ(r[core::CapacityMb], "953867");  // the partition steps ran
    EXPECT_EQ(r[core::Temperature], "");
    EXPECT_TRUE(scan.core.table.device(core::DriveTable::IndexOf(letter)).hardDisk);
  }
  // Word 217 of the IDENTIFY data, "0x1C20", appears as four hex digits without the prefix.
  EXPECT_EQ(scan.ata.rotationText, "1C20");
  // For each letter: IDENTIFY, then SMART READ DATA, which fails because the device has no rule
  // for it; after that failure no thresholds request is sent.
  EXPECT_THAT(scan.AtaTrace(),
              ElementsAre("00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512 fail",
                          "00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512 fail"));
  // A hard disk writes no status-log line; the "found SSD" lines checked later come only from
  // solid-state disks.
  EXPECT_EQ(scan.core.statusLog.text(), "");
}

// The "dead" device fails every ATA request by default, so identification gives nothing and the
// disk is not flagged. The partition steps still run and turn the 1048576-byte start into 1048576
// / 1024 = "1024 KB".
TEST(AtaInspection, FailedIdentifyLeavesTheDiskUnflaggedForThePartitionSteps) {
  AtaScan scan(Machine(SataDrive('C', 0, "dead", R"("fileSystem": "NTFS",
      "geometry": { "cylinders": 1, "tracksPerCylinder": 1, "sectorsPerTrack": 1, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576 })"),
                       R"("dead": { "ataDefault": "fail" })"));
  EXPECT_FALSE(scan.core.table.device(core::DriveTable::IndexOf('C')).hardDisk);
  EXPECT_EQ(scan.row('C')[core::SataGeneration], "");
  EXPECT_EQ(scan.row('C')[core::PartitionOffset], "1024 KB");
  EXPECT_EQ(scan.row('C')[core::FileSystem], "NTFS");
}

TEST(AtaInspection, SolidStateDiskIsInspectedInFullForEachLetter) {
  const std::string partition = R"("fileSystem": "NTFS",
      "geometry": { "cylinders": 15566, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576, "bootIndicator": 1 })";
  AtaScan scan(
      Machine(SataDrive('C', 0, "ssd", partition) + "," + SataDrive('D', 0, "ssd", partition),
              Ssd("ssd", "0x010E", "")));
  for (char letter : {'C', 'D'}) {
    const core::Row& r = scan.row(letter);
    EXPECT_EQ(r[core::VidText], "0000") << letter;
    EXPECT_EQ(r[core::PidText], "0000");
    EXPECT_EQ(r[core::FriendlyName], "SAMSUNG SSD 830 Series");
    EXPECT_EQ(r[core::SerialNumber], "S0Z4NEAC123456");
    EXPECT_EQ(r[core::SsdFirmware], "CXM03B1Q");
    EXPECT_EQ(r[core::SataGeneration], "SATA 3");
    // TRIM replaces APM here; this IDENTIFY data differs from kHardDisk in words 83, 169 and 217.
    EXPECT_EQ(r[core::AtaFeatures], "S.M.A.R.T, 48bit LBA, TRIM, NCQ");
    EXPECT_EQ(r[core::PartitionOffset], "1024 KB");
    EXPECT_EQ(r[core::BootFlag], "OK");
  }
  EXPECT_FALSE(scan.core.table.device(core::DriveTable::IndexOf('C')).hardDisk);
  const std::string log = scan.core.statusLog.text();
  // Each letter writes its own lines. The serial shows without the two leading spaces it has in
  // words 10-19.
  EXPECT_THAT(log, HasSubstr("On C:\\ found SSD products-> SAMSUNG SSD 830 Series;"));
  EXPECT_THAT(log, HasSubstr("On D:\\ found SSD SN-> S0Z4NEAC123456;"));
  // Every letter: IDENTIFY, SMART READ DATA, the SandForce and Marvell
  // data-out commands (the data-in partners are skipped: they fail).
  EXPECT_THAT(
      scan.AtaTrace(),
      ElementsAre("00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512 fail",
                  "D6 01 E0 4F C2 00 B0 out 512 fail", "FC 01 00 00 00 00 FF out 512 fail",
                  "00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512 fail",
                  "D6 01 E0 4F C2 00 B0 out 512 fail", "FC 01 00 00 00 00 FF out 512 fail"));
}

// One IDENTIFY word 76, the byte offsets and bytes for the SMART READ DATA answer, and the text
// each field must hold; an empty text checks that the layout leaves the field unset.
struct HealthCase {
  const char* word76;
  const char* smart;  // the "at" entries of the S.M.A.R.T. data
  std::vector<std::pair<core::Field, std::string>> expected;
};

// SATA 2 case: "23 00" at 155 gives 0x23 = 35, and "10 27 00 00" read little-endian is 0x2710 =
// 10000 hours. All-FF and 0x80000000 both exceed the signed 32-bit range and show as 2147483647.
// In the SATA 3 case the bytes at 155 are ignored: "28 00" at 139 gives 40, and "00 01 00 00" at
// 247 gives 256 GB.
TEST(AtaInspection, HealthLayoutsBySataGeneration) {
  const HealthCase cases[] = {
      {"0x0104",  // SATA 2
       R"("155": "23 00", "103": "7D 00 00 00", "79": "10 27 00 00", "187": "FF FF FF FF", "199": "00 00 00 80")",
       {{core::Temperature, "35"},
        {core::PowerCycles, "125 times"},
        {core::PowerOnHours, "10000 Hours"},
        {core::BadBlocks, "2147483647"},
        {core::EraseCount, "2147483647"},
        {core::HostReadsGb, ""}}},
      {"0x010E",  // SATA 3
       R"("43": "7D 00 00 00", "31": "01 00 00 00", "139": "28 00", "259": "FF FF FF FF", "247": "00 01 00 00", "155": "99 99")",
       {{core::PowerCycles, "125 times"},
        {core::PowerOnHours, "1 Hours"},
        {core::Temperature, "40"},
        {core::HostReadsGb, "2147483647 GB"},
        {core::HostWritesGb, "256 GB"},
        {core::BadBlocks, ""}}},
      {"0x0002",  // SATA 1: the temperature stays hex
       R"("155": "23 00", "43": "7D 00 00 00")",
       {{core::Temperature, "0023"}, {core::PowerCycles, ""}, {core::HostWritesGb, ""}}},
  };
  for (const HealthCase& c : cases) {
    // Each "at" key is a byte offset in a 512-byte answer; c.smart already holds the members, so
    // only the closing braces are added.
    const std::string smartRule = std::string(R"({ "taskFile": "D0 01 01 4F C2 B0 B0",
        "data": { "size": 512, "at": { )") +
                                  c.smart + "} } }";
    // A fresh scan for each case, so no state carries from one layout to the next.
    AtaScan scan(Machine(SataDrive('C', 0, "ssd"), Ssd("ssd", c.word76, smartRule)));
    for (const auto& [field, text] : c.expected) {
      EXPECT_EQ(scan.row('C')[field], text) << c.word76 << " field " << field;
    }
  }
}

// The data-out command is accepted without data, and its data-in partner answers four bytes at
// offset 16; the dump test looks for those bytes again in the log.
constexpr char kSandForceRules[] = R"(
    { "taskFile": "D6 01 E0 4F C2 00 B0", "flags": "out", "ok": true },
    { "taskFile": "D5 01 E1 4F C2 00 B0", "flags": "in", "data": { "size": 512, "at": { "16": "32 32 00 00" } } })";
constexpr char kMarvellRules[] = R"(
    { "taskFile": "FC 01 00 00 00 00 FF", "flags": "out", "ok": true },
    { "taskFile": "FD 01 00 00 00 00 FF", "flags": "in", "data": "56 61 6E 47" })";

TEST(AtaInspection, SsdControllers) {
  struct Case {
    std::string rules;
    const char* vendor;
    const char* model;
  };
  // Each pair alone, both pairs, and none. With both, the row keeps what the second pair alone
  // gives: its vendor and an empty model. Without rules, both fields stay empty.
  const Case cases[] = {
      {kSandForceRules, "SandForce", "SF-2200"},
      {kMarvellRules, "Marvell", ""},
      {std::string(kSandForceRules) + "," + kMarvellRules, "Marvell", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    AtaScan scan(Machine(SataDrive('C', 0, "ssd"), Ssd("ssd", "0x010E", c.rules)));
    EXPECT_EQ(scan.row('C')[core::ControllerVendor], c.vendor) << c.rules;
    EXPECT_EQ(scan.row('C')[core::ControllerModel], c.model) << c.rules;
  }
}

TEST(AtaInspection, ControllerCommandsSendTheirPayloadsAndTaskFiles) {
  AtaScan scan(Machine(SataDrive('C', 0, "ssd"),
                       Ssd("ssd", "0x010E", std::string(kSandForceRules) + "," + kMarvellRules)));
  // With every rule present, each data-out command succeeds and its data-in partner follows; SMART
  // READ DATA still fails because no rule serves it.
  EXPECT_THAT(scan.AtaTrace(),
              ElementsAre("00 00 00 00 00 A0 EC in 512", "D0 01 01 4F C2 B0 B0 in 512 fail",
                          "D6 01 E0 4F C2 00 B0 out 512", "D5 01 E1 4F C2 00 B0 in 512",
                          "FC 01 00 00 00 00 FF out 512", "FD 01 00 00 00 00 FF in 512"));
  // The payloads: 512 bytes, byte 1 = C0 (SandForce), byte 0 = 21 (Marvell).
  const auto& commands = scan.machine->Commands();
  // The assertion keeps the indexes below in range; entries 2 and 4 are the two data-out commands.
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[2].payloadSha256,
            "a480a5b213e7fa7d5234a49d946944b202f7727bb385787722e23d9c3bdc3169");
  EXPECT_EQ(commands[4].payloadSha256,
            "5bd25950cd309697d1e1cd9617b87ea43294737a5b3e44a844edf4864b62ba82");
  // Entry 0 is IDENTIFY; its recorded timeout is 3.
  EXPECT_EQ(commands[0].timeout, 3u);
}

std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  // The search restarts one character after each hit, so matches may overlap: "aa" occurs twice in
  // "aaa".
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(AtaInspection, DumpsFollowTheAtaSwitchAndKeepBothChipModelAnswers) {
  zentrova::testing::MemoryFiles files;
  const std::string machine =
      Machine(SataDrive('C', 0, "ssd"),
              Ssd("ssd", "0x010E", std::string(kSandForceRules) + "," + kMarvellRules));
  // A log file is set but no category is selected, so nothing is written and the file is never
  // created.
  AtaScan quiet(machine,
                [&](core::CoreState& s) { s.logFile = core::LogFile(files, "quiet.dat"); });
  EXPECT_FALSE(files.Exists("quiet.dat"));

  AtaScan dumped(machine, [&](core::CoreState& s) {
    s.logFile = core::LogFile(files, "ata.dat");
    s.switches.dumpSelection = true;
    s.switches.Select(core::kAtaCategory);
  });
  const std::string log = files.Content("ata.dat");
  EXPECT_THAT(log, HasSubstr("Exec CMD for C:(GET NAME/SN/FW)\r\r\n"));
  EXPECT_THAT(log, HasSubstr("Exec CMD for C:(GET Temperature/POWERS/BADBLOCK)"));
  EXPECT_THAT(log, HasSubstr("Exec CMD(OUT) for C:(SandForce)"));
  EXPECT_THAT(log, HasSubstr("Exec CMD(OUT) for C:(Marvell)"));
  // Twice, once for each data-in partner, because both pairs answer.
  EXPECT_EQ(Count(log, "Exec CMD for C:(GET ChipModel)"), 2u);
  EXPECT_THAT(log, HasSubstr("\r\r\n00 C0 00 00 "));  // the SandForce payload
  EXPECT_THAT(log, HasSubstr("\r\r\n32 32 00 00 "));  // the SandForce answer, bytes 16 on
  EXPECT_THAT(log, HasSubstr("\r\r\n56 61 6E 47 "));  // the Marvell answer
  EXPECT_THAT(log, Not(HasSubstr("ATA/SATA for")));   // a debug-switch line
}

}  // namespace
}  // namespace zentrova::ata::testing
