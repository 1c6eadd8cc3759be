// A machine seen through the chosen drives: the other letters are gone
// from every call that names a letter, and everything else passes.

#include "platform/chosen_drives.h"

#include <gtest/gtest.h>

#include "support/machine.h"

namespace zentrova::platform {
namespace {

TEST(ChosenDrives, OnlyTheChosenLettersExist) {
  auto machine = testing::MachineFromText(R"({ "drives": [
    { "root": "C:\\", "driveType": 3, "fileSystem": "NTFS", "totalBytes": 1000,
      "dosDevice": "\\Device\\HarddiskVolume1", "deviceNumber": { "deviceType": 7, "deviceNumber": 0 } },
    { "root": "E:\\", "driveType": 2, "fileSystem": "FAT32", "totalBytes": 2000,
      "dosDevice": "\\Device\\HarddiskVolume5", "deviceNumber": { "deviceType": 7, "deviceNumber": 1 } },
    { "root": "F:\\", "driveType": 2 } ],
    "physicalDrives": { "1": { "lengthBytes": 4194304 } } })");
  ChosenDrives chosen(*machine, {'E', 'F'});

  EXPECT_EQ(chosen.LogicalDriveStrings(), (std::vector<std::string>{"E:\\", "F:\\"}));
  for (const char* path : {"\\\\.\\C:", "\\\\.\\c:"}) {
    EXPECT_EQ(chosen.Open(path, Access::kQuery), kInvalidHandle) << path;
  }
  EXPECT_EQ(chosen.GetDriveType("C:\\"), kDriveNoRootDir);
  EXPECT_FALSE(chosen.FileSystemName("C:\\"));
  EXPECT_FALSE(chosen.VolumeTotalBytes("C:"));
  EXPECT_FALSE(chosen.DosDeviceName("C:"));

  const Handle e = chosen.Open("\\\\.\\e:", Access::kQuery);
  ASSERT_NE(e, kInvalidHandle);
  EXPECT_EQ(chosen.GetDeviceNumber(e)->deviceNumber, 1u);
  chosen.Close(e);
  EXPECT_EQ(chosen.GetDriveType("E:\\"), kDriveRemovable);
  EXPECT_EQ(chosen.FileSystemName("E:\\"), "FAT32");
  EXPECT_EQ(chosen.VolumeTotalBytes("E:"), 2000u);
  EXPECT_EQ(chosen.DosDeviceName("E:"), "\\Device\\HarddiskVolume5");
  // A path that names no letter is the machine's answer, and so are the
  // physical drive's queries.
  const Handle disk = chosen.Open("\\\\.\\PHYSICALDRIVE1", Access::kNone);
  ASSERT_NE(disk, kInvalidHandle);
  EXPECT_EQ(chosen.DiskLengthBytes(disk), 4194304u);
  chosen.Close(disk);
}

}  // namespace
}  // namespace zentrova::platform
