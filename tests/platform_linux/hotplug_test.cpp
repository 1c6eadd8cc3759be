// Device changes as notifications: what left, what came.

#include <gtest/gtest.h>

#include "platform/linux/hotplug_monitor.h"
#include "support/fake_sysfs_tree.h"

namespace zentrova::platform::linux_backend {
namespace {

// Arguments are letters before and after, then interfaces before and after; each letter gets its
// own notification, and all removals come before arrivals.
TEST(Hotplug, RemovalsBeforeArrivalsWithTheLettersMask) {
  const auto n = Differences({"C:\\", "E:\\", "F:\\"}, {"C:\\", "D:\\"}, {"\\\\?\\a", "\\\\?\\b"},
                             {"\\\\?\\a"});
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0].event, kDeviceRemoveComplete);
  EXPECT_EQ(n[0].deviceType, kDeviceTypeVolume);
  // The mask sets bit (letter - 'A'), so E is bit 4 and D is bit 3.
  EXPECT_EQ(n[0].unitMask, 1u << 4);  // E
  EXPECT_EQ(n[1].unitMask, 1u << 5);  // F
  EXPECT_EQ(n[2].deviceType, kDeviceTypeInterface);
  EXPECT_EQ(n[2].interfacePath, "\\\\?\\b");
  EXPECT_EQ(n[3].event, kDeviceArrival);
  EXPECT_EQ(n[3].unitMask, 1u << 3);  // D
  // No change in letters or interfaces gives no notifications.
  EXPECT_TRUE(Differences({"C:\\"}, {"C:\\"}, {}, {}).empty());
}

// Pulling the flash disk gives exactly two removals, its volume and its disk interface; the SSD's
// letters stay and produce nothing.
TEST(Hotplug, AFlashDiskPulledAndPluggedKeepsTheOtherLetters) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  testing::AddSataSsdOnAhci(tree);
  LinuxPlatform p(tree.root());
  const auto before = p.LogicalDriveStrings();
  const auto interfacesBefore = p.PresentInterfaces(InterfaceClass::kDisk);
  tree.Remove(testing::kFlashUsb);
  const auto after = p.LogicalDriveStrings();
  const auto n =
      Differences(before, after, interfacesBefore, p.PresentInterfaces(InterfaceClass::kDisk));
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].unitMask, 1u << 2);  // C, the flash disk
  EXPECT_TRUE(n[1].interfacePath.starts_with("\\\\?\\usbstor#disk&ven_smi"));
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
