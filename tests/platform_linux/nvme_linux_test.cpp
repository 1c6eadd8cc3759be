// An NVMe drive in a captured tree: the link and the vendor name from
// sysfs and pci.ids, and an admin command that cannot reach a controller
// node fails with its reason instead of hanging or crashing.

#include <gtest/gtest.h>

#include "platform/linux/linux_platform.h"
#include "support/fake_sysfs_tree.h"

namespace zentrova::platform::linux_backend {
namespace {

constexpr const char* kNvmePci = "/sys/devices/pci0000:00/0000:00:1d.0/0000:03:00.0";

void AddNvmeDrive(testing::FakeTree& tree, const std::string& speed, const std::string& width) {
  tree.Add({kNvmePci,
            "pci",
            {},
            {{"class", "0x010802"},
             {"vendor", "0x144d"},
             {"device", "0xa808"},
             {"current_link_speed", speed},
             {"current_link_width", width}}});
  const std::string controller = std::string(kNvmePci) + "/nvme/nvme0";
  tree.Add({controller,
            "nvme",
            {{"DEVNAME", "nvme0"}, {"MAJOR", "240"}, {"MINOR", "0"}},
            {{"model", "Samsung SSD 970 EVO Plus 500GB"}, {"firmware_rev", "2B2QEXM7"}}});
  tree.Add({controller + "/nvme0n1",
            "block",
            {{"DEVTYPE", "disk"}, {"DEVNAME", "nvme0n1"}, {"MAJOR", "259"}, {"MINOR", "0"}},
            {{"removable", "0"},
             {"size", "976773168"},
             {"nsid", "1"},
             {"queue/logical_block_size", "512"}}});
  tree.Add({controller + "/nvme0n1/nvme0n1p1",
            "block",
            {{"DEVTYPE", "partition"}, {"DEVNAME", "nvme0n1p1"}, {"MAJOR", "259"}, {"MINOR", "1"}},
            {{"partition", "1"}, {"start", "2048"}, {"size", "976771072"}}});
  tree.Udev("b259:1", {{"ID_FS_TYPE", "ext4"}});
}

TEST(NvmeLinux, LinkFromTheControllersPciFunction) {
  const std::pair<const char*, std::optional<PcieLink>> cases[] = {
      {"8.0 GT/s PCIe", PcieLink{3, 4}},
      {"16.0 GT/s PCIe", PcieLink{4, 4}},
      {"2.5 GT/s PCIe", PcieLink{1, 4}},
      {"Unknown", std::nullopt},
  };
  for (const auto& [speed, link] : cases) {
    testing::FakeTree tree;
    AddNvmeDrive(tree, speed, "4");
    tree.File("/usr/share/misc/pci.ids", "144d  Samsung Electronics Co Ltd\n");
    LinuxPlatform p(tree.root());
    ASSERT_EQ(p.LogicalDriveStrings(), (std::vector<std::string>{"C:\\"}));
    const Handle h = p.Open("\\\\.\\C:", Access::kReadWrite);
    EXPECT_EQ(p.ControllerLink(h), link) << speed;
    EXPECT_EQ(p.PciVendorName(0x144D), "Samsung Electronics Co Ltd");

    // The tree has no /dev/nvme0: the command fails with a reason and
    // leaves the data as it was.
    NvmeAdminCommand identify;
    identify.opcode = kNvmeOpIdentify;
    identify.cdw[0] = kCnsController;
    NvmeCompletion completion;
    std::vector<std::uint8_t> data(4096, 0xAB);
    const PassThroughResult r = p.NvmeAdmin(h, identify, completion, data);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.has_value());
    EXPECT_EQ(data[0], 0xAB);
    p.Close(h);
  }
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
