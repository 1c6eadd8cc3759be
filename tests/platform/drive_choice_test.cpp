// Which drives the names of a command line choose: letters in every form,
// disks, partitions, links and mount points, and why a name chooses none.

#include "platform/drive_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace zentrova::platform {
namespace {

// C: the system's disk; E: and F: two partitions of a flash disk, E:
// mounted; G: an unpartitioned card reader; H: an NVMe namespace.
const std::vector<NamedDrive> kDrives = {
    {.letter = 'C', .node = "/dev/sda1", .disk = "/dev/sda", .mountPoint = "/"},
    {.letter = 'E', .node = "/dev/sdb1", .disk = "/dev/sdb", .mountPoint = "/media/usb"},
    {.letter = 'F', .node = "/dev/sdb2", .disk = "/dev/sdb"},
    {.letter = 'G', .node = "/dev/sdc", .disk = "/dev/sdc"},
    {.letter = 'H', .node = "/dev/nvme0n1p1", .disk = "/dev/nvme0n1"},
};

// What this system holds at each path, links resolved.
FoundPath Find(const std::string& path) {
  using Kind = FoundPath::Kind;
  const std::map<std::string, FoundPath> system = {
      {"/dev/sda", {Kind::kBlockDevice, "/dev/sda"}},
      {"/dev/sdb", {Kind::kBlockDevice, "/dev/sdb"}},
      {"/dev/sdb1", {Kind::kBlockDevice, "/dev/sdb1"}},
      {"/dev/sdb2", {Kind::kBlockDevice, "/dev/sdb2"}},
      {"/dev/sdc", {Kind::kBlockDevice, "/dev/sdc"}},
      {"/dev/sdd", {Kind::kBlockDevice, "/dev/sdd"}},
      {"/dev/nvme0n1", {Kind::kBlockDevice, "/dev/nvme0n1"}},
      {"/dev/disk/by-id/usb-Flash_Disk-0:0", {Kind::kBlockDevice, "/dev/sdb"}},
      {"/dev/disk/by-id/usb-Flash_Disk-0:0-part2", {Kind::kBlockDevice, "/dev/sdb2"}},
      {"/dev/loop0", {Kind::kBlockDevice, "/dev/loop0"}},
      {"/media/usb/", {Kind::kDirectory, "/media/usb"}},
      {"/media/link-to-usb", {Kind::kDirectory, "/media/usb"}},
      {"/home", {Kind::kDirectory, "/home"}},
      {"/dev/null", {Kind::kOther, "/dev/null"}},
  };
  const auto it = system.find(path);
  return it != system.end() ? it->second : FoundPath{Kind::kMissing, path};
}

TEST(DriveChoice, NamesChooseTheirDrives) {
  struct Case {
    std::vector<std::string> names;
    std::set<char> letters;
  };
  const Case cases[] = {
      {{"E"}, {'E'}},
      {{"e:"}, {'E'}},
      {{"E:\\"}, {'E'}},
      {{"f:\\", "C"}, {'C', 'F'}},
      {{"/dev/sdb"}, {'E', 'F'}},  // a whole disk: every drive on it
      {{"/dev/sdb2"}, {'F'}},
      {{"/dev/sdc"}, {'G'}},  // a disk that is its own volume
      {{"/dev/nvme0n1"}, {'H'}},
      {{"/dev/disk/by-id/usb-Flash_Disk-0:0"}, {'E', 'F'}},
      {{"/dev/disk/by-id/usb-Flash_Disk-0:0-part2"}, {'F'}},
      {{"/media/usb/"}, {'E'}},
      {{"/media/link-to-usb"}, {'E'}},
      {{"/dev/sdb1", "E:", "/media/usb/"}, {'E'}},  // the same drive thrice
  };
  for (const Case& c : cases) {
    const DriveChoice choice = ChooseDrives(c.names, kDrives, Find);
    EXPECT_FALSE(choice.refusedName) << c.names[0] << ": " << choice.reason;
    EXPECT_EQ(choice.letters, c.letters) << c.names[0];
  }
}

TEST(DriveChoice, TheFirstNameThatChoosesNoneIsRefusedWithItsReason) {
  struct Case {
    std::vector<std::string> names;
    std::string refused;
    std::string_view reason;
  };
  const Case cases[] = {
      {{"D:"}, "D:", kNoSuchDrive},
      {{"E", "q"}, "q", kNoSuchDrive},
      {{"/dev/sdz"}, "/dev/sdz", kNoSuchFile},
      {{"/dev/sdd"}, "/dev/sdd", kNoDriveLetter},  // a disk whose volumes have no letter
      {{"/dev/loop0", "/dev/sdz"}, "/dev/loop0", kNoDriveLetter},
      {{"/dev/null"}, "/dev/null", kNotABlockDevice},
      {{"/home"}, "/home", kNotAMountPoint},
      {{"E::"}, "E::", kNoSuchFile},  // no letter form: looked up as a path
  };
  for (const Case& c : cases) {
    const DriveChoice choice = ChooseDrives(c.names, kDrives, Find);
    EXPECT_EQ(choice.refusedName, c.refused) << c.names[0];
    EXPECT_EQ(choice.reason, c.reason) << c.names[0];
    EXPECT_TRUE(choice.letters.empty()) << c.names[0];
  }
}

TEST(DriveChoice, WithoutDeviceNodesOnlyLettersChoose) {
  const std::vector<NamedDrive> letters = {{.letter = 'C'}, {.letter = 'F'}};
  EXPECT_EQ(ChooseDrives({"f"}, letters).letters, std::set<char>{'F'});
  const DriveChoice node = ChooseDrives({"/dev/sdb"}, letters);
  EXPECT_EQ(node.refusedName, "/dev/sdb");
  EXPECT_EQ(node.reason, kNotADriveLetter);
}

TEST(DriveChoice, LetterForms) {
  for (const char* name : {"E", "e", "E:", "e:", "E:\\", "e:\\"}) {
    EXPECT_EQ(DriveLetterOf(name), 'E') << name;
  }
  for (const char* name : {"", "EE", "E\\", "E:/", "E:\\\\", "1:", ":", "/dev/sdb"}) {
    EXPECT_FALSE(DriveLetterOf(name)) << name;
  }
}

}  // namespace
}  // namespace zentrova::platform
