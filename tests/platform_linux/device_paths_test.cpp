// The paths a user names, found in a device tree: device nodes, links to
// them, mount points, and the nodes a captured tree has no file for.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/linux_platform.h"
#include "support/fake_sysfs_tree.h"

namespace zentrova::platform::linux_backend {
namespace {

namespace fs = std::filesystem;
using Kind = FoundPath::Kind;

// Three disks are built, but device files exist only for sda, sda2, sdb and sdb1, so sda1 and sdc
// have none. The fixture adds a plain file and the mount directory, and by-id links that are
// relative, one of them dangling to sdq. It also adds a relative link from /media/stick to the
// mount directory.
class DevicePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::AddUsbFlashBehindHub(tree_);        // sdb, its sdb1 mounted at "/media/user/USB DISK"
    testing::AddCardReaderWithoutMedium(tree_);  // sdc
    testing::AddSataSsdOnAhci(tree_);            // sda: sda1, sda2
    for (const char* node : {"/dev/sda", "/dev/sda2", "/dev/sdb", "/dev/sdb1"}) {
      tree_.File(node, "");
    }
    tree_.File("/etc/hostname", "box\n");
    fs::create_directories(In("/media/user/USB DISK"));
    fs::create_directories(In("/dev/disk/by-id"));
    fs::create_symlink("../../sdb", In("/dev/disk/by-id/usb-SMI_USB_DISK_AA00000000000489-0:0"));
    fs::create_symlink("../../sdb1",
                       In("/dev/disk/by-id/usb-SMI_USB_DISK_AA00000000000489-0:0-part1"));
    fs::create_symlink("../../sdq", In("/dev/disk/by-id/usb-Gone-0:0"));
    fs::create_symlink("user/USB DISK", In("/media/stick"));
  }

  // Maps an absolute path to the same path inside the fake tree's root.
  fs::path In(const std::string& path) const { return tree_.root() + path; }

  testing::FakeTree tree_;
};

TEST_F(DevicePaths, TheDriveMapNamesEachVolumesDisk) {
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  const auto map = p.DriveMap();
  // Four volumes: sdb1, sdc, and sda's two partitions. Entry 2 is not checked.
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map[0].node, "/dev/sdb1");
  EXPECT_EQ(map[0].disk, "/dev/sdb");
  EXPECT_EQ(map[1].disk, "/dev/sdc");  // an unpartitioned disk is its own volume
  EXPECT_EQ(map[3].node, "/dev/sda2");
  EXPECT_EQ(map[3].disk, "/dev/sda");
}

// Links resolve inside the fake root. A node with no device file is still a block device. A
// dangling link is missing and keeps its own path. A trailing slash is dropped, and a linked
// directory resolves to its target.
TEST_F(DevicePaths, PathsAreFoundWithTheirLinksResolvedInsideTheTree) {
  struct Case {
    std::string path;
    Kind kind;
    std::string found;
  };
  const Case cases[] = {
      {"/dev/sdb", Kind::kBlockDevice, "/dev/sdb"},
      {"/dev/sdb1", Kind::kBlockDevice, "/dev/sdb1"},
      {"/dev/disk/by-id/usb-SMI_USB_DISK_AA00000000000489-0:0", Kind::kBlockDevice, "/dev/sdb"},
      {"/dev/disk/by-id/usb-SMI_USB_DISK_AA00000000000489-0:0-part1", Kind::kBlockDevice,
       "/dev/sdb1"},
      {"/dev/sdc", Kind::kBlockDevice, "/dev/sdc"},  // no device file: the block layer's name
      {"/dev/./sda1", Kind::kBlockDevice, "/dev/sda1"},
      {"/dev/sdz", Kind::kMissing, "/dev/sdz"},
      {"/dev/disk/by-id/usb-Gone-0:0", Kind::kMissing, "/dev/disk/by-id/usb-Gone-0:0"},
      {"/media/user/USB DISK/", Kind::kDirectory, "/media/user/USB DISK"},
      {"/media/stick", Kind::kDirectory, "/media/user/USB DISK"},
      {"/etc/hostname", Kind::kOther, "/etc/hostname"},
  };
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  for (const Case& c : cases) {
    const FoundPath found = p.FindPath(c.path);
    EXPECT_EQ(found.kind, c.kind) << c.path;
    EXPECT_EQ(found.path, c.found) << c.path;
  }
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
