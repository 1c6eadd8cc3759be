// Partition steps, the capacity step and the post-scan grouping through
// simulated machines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ata/grouping.h"
#include "ata_scan.h"
#include "core/text.h"
#include "support/memory_files.h"

namespace zentrova::ata::testing {
namespace {

using ::testing::HasSubstr;

// A USB drive whose partition starts at `sector` of 512-byte sectors.
std::string UsbDrive(char letter, long long sector, int boot) {
  // startingOffset is given in bytes, sector × 512, so sector 2048 becomes 1048576.
  return core::Format(R"({ "root": "%c:\\", "descriptor": { "busType": 7 },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "fileSystem": "FAT32",
      "geometry": { "cylinders": 973, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": %lld, "partitionType": 12, "bootIndicator": %d } })",
                      letter, sector * 512, boot);
}

// Used for capacity: 973 × 255 × 63 = 15631245 sectors × 512 = 8003197440 bytes, and / 1048576 =
// 7632.4, shown as "7632".
constexpr char kPhysicalDrive1[] = R"("physicalDrives": { "1": { "geometry": {
    "cylinders": 973, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } } })";

TEST(Partition, AlignmentFileSystemBootFlagAndCapacity) {
  AtaScan scan(Machine(UsbDrive('E', 2048, 1) + "," + UsbDrive('F', 63, 0) + "," +
                           UsbDrive('G', 8, 0) + "," + UsbDrive('H', 0, 0),
                       "", kPhysicalDrive1));
  // 2048 sectors is 1048576 bytes, "1024 KB"; 8 sectors is 4096 bytes, "4 KB"; 0 gives "0 KB". 63
  // sectors is 32256 bytes, 31.5 KB, and leaves the field empty.
  const std::pair<char, const char*> alignment[] = {
      {'E', "1024 KB"}, {'F', ""}, {'G', "4 KB"}, {'H', "0 KB"}};
  for (const auto& [letter, text] : alignment) {
    const core::Row& r = scan.row(letter);
    EXPECT_EQ(r[core::PartitionOffset], text) << letter;
    EXPECT_EQ(r[core::FileSystem], "FAT32") << letter;
    // Only E is built with bootIndicator 1.
    EXPECT_EQ(r[core::BootFlag], letter == 'E' ? "OK" : "no") << letter;
    EXPECT_EQ(r[core::CapacityMb], "7632") << letter;
  }
}

TEST(Partition, UnreadablePartitionSkipsToTheCapacityStep) {
  AtaScan scan(Machine(R"({ "root": "E:\\", "descriptor": { "busType": 7 }, "fileSystem": "FAT32",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
      "geometry": { "cylinders": 1, "tracksPerCylinder": 1, "sectorsPerTrack": 1, "bytesPerSector": 512 } },
      { "root": "F:\\", "descriptor": { "busType": 7 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 9 },
        "geometry": { "cylinders": 1, "tracksPerCylinder": 1, "sectorsPerTrack": 1, "bytesPerSector": 0 },
        "partition": { "startingOffset": 1048576 }, "fileSystem": "NTFS" })",
                       "", kPhysicalDrive1));
  // E has no partition object, so offset, boot flag and even file system stay empty although the
  // drive lists FAT32; capacity still comes from physical drive 1.
  const core::Row& e = scan.row('E');
  EXPECT_EQ(e[core::PartitionOffset], "");
  EXPECT_EQ(e[core::FileSystem], "");
  EXPECT_EQ(e[core::BootFlag], "");
  EXPECT_EQ(e[core::CapacityMb], "7632");
  // A geometry without a sector size gives no start sector (and no
  // division by zero); physical drive 9 does not open.
  const core::Row& f = scan.row('F');
  EXPECT_EQ(f[core::PartitionOffset], "");
  EXPECT_EQ(f[core::FileSystem], "NTFS");
  // F names physical drive 9, which physicalDrives lacks, so no capacity is found.
  EXPECT_EQ(f[core::CapacityMb], "");
}

TEST(Partition, LogLinesFollowTheAtaSwitch) {
  zentrova::testing::MemoryFiles files;
  AtaScan scan(Machine(UsbDrive('E', 2048, 1)), [&](core::CoreState& s) {
    s.logFile = core::LogFile(files);
    s.switches.dumpSelection = true;
    s.switches.Select(core::kAtaCategory);
  });
  // The start sector is 1048576 / 512 = 2048. Each line ends in "\r\r\n", and each group is
  // followed by a blank "\r\n". A LogFile made without a name writes to the file checked here.
  EXPECT_EQ(files.Content("Zentrova.dat"),
            "\r\r\nlPartBegin: 2048 for E:\r\r\n\r\n"
            "PartitionType: 12 for E:\r\r\nBootIndicator: 1 for E:\r\r\n\r\n");
}

// Rows of a table as the scan may leave them, and volumes to size them.
class Grouping : public ::testing::Test {
 protected:
  // The volumes carry totalBytes only and no drive details; GroupDriveRows reads their sizes
  // through this machine.
  void SetUp() override {
    machine_ =
        platform::sim::SimMachine::FromText(Machine(R"({ "root": "E:\\", "totalBytes": 1048576000 },
                   { "root": "F:\\", "totalBytes": 6954156032 },
                   { "root": "G:\\", "totalBytes": 1073741824 })"),
                                            "test.json");
  }
  // Every call writes the letter, so each row a test touches has DriveLetter set.
  core::Row& Row(char letter) {
    core::Row& r = table_.row(core::DriveTable::IndexOf(letter));
    r[core::DriveLetter] = std::string(1, letter);
    return r;
  }
  void Identity(char letter, const char* vid, const char* pid, const char* serial) {
    Row(letter)[core::VidText] = vid;
    Row(letter)[core::PidText] = pid;
    Row(letter)[core::SerialNumber] = serial;
  }

  core::DriveTable table_;
  std::unique_ptr<platform::sim::SimMachine> machine_;
};

TEST_F(Grouping, LettersOfOneDeviceShareTheirTotal) {
  Identity('E', "090C", "1000", "AA00000000000489");
  Identity('F', "090C", "1000", "AA00000000000489");
  Row('E')[core::DeviceClass] = "DiskDrive";
  Row('E')[core::PartitionOffset] = "1024 KB";
  Row('F')[core::DeviceClass] = "CDROM";
  Identity('G', "0951", "1666", "OTHER");  // another device: its own size
  Row('C')[core::CapacityMb] = "953869";   // a hard disk: empty fields 1 to 3

  // E and F share VID, PID and serial: 1048576000 bytes is 1000 MB and 6954156032 bytes is 6632
  // MB, so both get 7632. G's 1073741824 bytes is 1024 MB on its own.
  GroupDriveRows(table_, *machine_);

  EXPECT_EQ(Row('E')[core::VolumeSizeMb], "1000");
  EXPECT_EQ(Row('F')[core::VolumeSizeMb], "6632");
  EXPECT_EQ(Row('E')[core::CapacityMb], "7632");
  EXPECT_EQ(Row('F')[core::CapacityMb], "7632");
  // F, the CDROM row, takes its offset from E, the DiskDrive row of the same group.
  EXPECT_EQ(Row('F')[core::PartitionOffset], "1024 KB");  // from the DiskDrive letter
  EXPECT_EQ(Row('G')[core::CapacityMb], "1024");
  // Rows with empty fields 1 to 3 match each other (and every row without
  // a drive): their total is 0.
  EXPECT_EQ(Row('C')[core::CapacityMb], "0");
  EXPECT_EQ(Row('C')[core::VolumeSizeMb], "");
  // Row 0 is never touched, yet it matches the other rows with empty identity fields.
  EXPECT_EQ(table_.row(0)[core::CapacityMb], "0");
}

TEST_F(Grouping, UnreadableVolumeCountsAsZero) {
  Identity('X', "1234", "5678", "");
  GroupDriveRows(table_, *machine_);
  // No volume X exists on the machine, so its size reads as 0 and so does its group total.
  EXPECT_EQ(Row('X')[core::VolumeSizeMb], "0");
  EXPECT_EQ(Row('X')[core::CapacityMb], "0");
  // The exact quotient as a double, 6632.0.
  EXPECT_EQ(GetVolumeTotalMb(*machine_, "F:"), 6954156032.0 / 1048576.0);
  EXPECT_EQ(LeadingInteger("7632 MB"), 7632);
  // Only digits at the very start are read; "x1" starts with a letter and gives 0.
  EXPECT_EQ(LeadingInteger("x1"), 0);
}

}  // namespace
}  // namespace zentrova::ata::testing
