// The device tree read as files gives what libudev gives for the same tree:
// the order of enumeration, attribute texts and names, and it reads a
// file once only while a listing holds it.

#include <gtest/gtest.h>

#include "platform/linux/device_view.h"
#include "support/fake_sysfs_tree.h"

namespace zentrova::platform::linux_backend {
namespace {

using testing::FakeTree;

constexpr const char* kVirtualBlock = "/sys/devices/virtual/block";
constexpr const char* kDisk = "/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda";

// Adds a block disk whose name is the last path component, for example vda for kDisk, with minor
// 0.
void AddBlock(FakeTree& tree, const std::string& syspath, const std::string& major) {
  const std::string name = syspath.substr(syspath.rfind('/') + 1);
  tree.Add({syspath,
            "block",
            {{"DEVTYPE", "disk"}, {"DEVNAME", name}, {"MAJOR", major}, {"MINOR", "0"}},
            {}});
}

TEST(TreeView, MdAndDmDevicesAreEnumeratedAfterAllOthers) {
  FakeTree tree;
  const std::string virt = kVirtualBlock;
  for (const char* name : {"md0", "dm-0", "loop0", "zram0"}) AddBlock(tree, virt + "/" + name, "7");
  AddBlock(tree, kDisk, "254");
  std::vector<std::string> order;
  for (const SysDevice& d : MakeTreeView(tree.root())->Enumerate("block")) {
    order.push_back(d.sysname);
  }
  // vda comes first even though it was added last, and dm-0 and md0 follow every other device.
  EXPECT_EQ(order, (std::vector<std::string>{"vda", "loop0", "zram0", "dm-0", "md0"}));
}

TEST(TreeView, AttributeTextsAndNamesAreThoseOfLibudev) {
  FakeTree tree;
  const std::string syspath = std::string(kVirtualBlock) + "/cciss!c0d0";
  AddBlock(tree, syspath, "0");
  const struct {
    std::string content;
    std::optional<std::string> text;
  } cases[] = {
      {"value\n", "value"}, {"value\r\n\n", "value"}, {"  padded  \n", "  padded  "}, {"", ""},
      {"\n", ""},
  };
  auto view = MakeTreeView(tree.root());
  const auto device = view->FromSyspath(syspath);
  ASSERT_TRUE(device);
  // The '!' in the folder name reads back as '/' in sysname.
  EXPECT_EQ(device->sysname, "cciss/c0d0");
  for (const auto& c : cases) {
    tree.File(syspath + "/attribute", c.content);
    EXPECT_EQ(view->Attribute(*device, "attribute"), c.text) << c.content;
  }
  tree.File(syspath + "/zero", std::string("a\0b\n", 4));
  // The text stops at the first NUL, while the binary read keeps all four bytes.
  EXPECT_EQ(view->Attribute(*device, "zero"), "a");
  EXPECT_EQ(view->BinaryAttribute(*device, "zero"), (std::vector<std::uint8_t>{'a', 0, 'b', '\n'}));
  EXPECT_EQ(view->Attribute(*device, "absent"), std::nullopt);
  // A name that climbs out of the device folder gives no value, even though it names an existing
  // file.
  EXPECT_EQ(view->Attribute(*device, "../cciss!c0d0/attribute"), std::nullopt);
  // Without a device number, the database names the device by its folder.
  tree.Udev("+block:cciss!c0d0", {{"ID_FS_TYPE", "vfat"}});
  EXPECT_EQ(view->Property(*device, "ID_FS_TYPE"), "vfat");
}

TEST(TreeView, AHeldViewReadsEachFileOnceThenAfreshWhenReleased) {
  FakeTree tree;
  AddBlock(tree, kDisk, "254");
  tree.File(std::string(kDisk) + "/size", "100\n");
  auto view = MakeTreeView(tree.root());
  const SysDevice disk = *view->FromSyspath(kDisk);
  {
    const HeldView held(*view);
    EXPECT_TRUE(view->FromSyspath(kDisk));
    EXPECT_EQ(view->Attribute(disk, "size"), "100");
    tree.File(std::string(kDisk) + "/size", "200\n");
    tree.Remove(kDisk);
    // While the view is held, the first read is kept: neither the rewrite to 200 nor the device's
    // removal is seen.
    EXPECT_EQ(view->Attribute(disk, "size"), "100");
    EXPECT_TRUE(view->FromSyspath(kDisk));
  }
  // Once the view is released, the removal shows: there is no attribute and no device.
  EXPECT_EQ(view->Attribute(disk, "size"), std::nullopt);
  EXPECT_FALSE(view->FromSyspath(kDisk));
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
