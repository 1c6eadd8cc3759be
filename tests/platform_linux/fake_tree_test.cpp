// The backend over device trees written in the layouts of real machines.

#include <gtest/gtest.h>

#include "platform/linux/linux_platform.h"
#include "platform/request_blocks.h"
#include "platform/storage_descriptor.h"
#include "support/fake_sysfs_tree.h"

namespace zentrova::platform::linux_backend {
namespace {

namespace sd = storage_descriptor;
using testing::FakeTree;

// Reads the 32-bit little-endian offset stored at offsetField; an offset of 0 marks the field as
// absent, any other offset is the start of a NUL-terminated string inside the descriptor.
std::string Text(const std::vector<std::uint8_t>& d, std::size_t offsetField) {
  const std::size_t at = ReadLe32(d, offsetField);
  if (at == 0) return "<absent>";
  return std::string(reinterpret_cast<const char*>(d.data() + at));
}

// Every test gets a fresh tree_ from the fixture and builds its own LinuxPlatform over
// tree_.root(), so letters and handles never carry over between tests.
class FakeMachine : public ::testing::Test {
 protected:
  // Five devices in one tree: a USB flash disk behind a hub, a card reader with no card, a SATA
  // SSD with two partitions, an optical drive and a loop device.
  void SetUp() override {
    testing::AddUsbFlashBehindHub(tree_);
    testing::AddCardReaderWithoutMedium(tree_);
    testing::AddSataSsdOnAhci(tree_);
    testing::AddOpticalDrive(tree_);
    testing::AddLoopDevice(tree_);
    // The os-release, kernel release and pci.ids texts feed the system-name checks; pci.ids gives
    // a vendor line and a tab-indented device line under it.
    tree_.File("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    tree_.File("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    tree_.File("/usr/share/misc/pci.ids",
               "8086  Intel Corporation\n\t3a22  82801JI (ICH10 Family) SATA AHCI Controller\n");
  }

  // Builds the volume path form "\\.\X:" and opens it for queries only.
  Handle OpenDrive(LinuxPlatform& p, char letter) {
    return p.Open(std::string("\\\\.\\") + letter + ":", Access::kQuery);
  }

  FakeTree tree_;
};

// Letters start at C and follow the device list order; the loop device gets no letter.
TEST_F(FakeMachine, EveryVolumeGetsALetterInDeviceListOrder) {
  LinuxPlatform p(tree_.root());
  // xHCI (00:14.0) sorts before AHCI (00:1f.2); loop devices get none.
  EXPECT_EQ(p.LogicalDriveStrings(),
            (std::vector<std::string>{"C:\\", "D:\\", "E:\\", "F:\\", "G:\\"}));
  const auto map = p.DriveMap();
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map[0].node, "/dev/sdb1");
  EXPECT_EQ(map[0].disk, "/dev/sdb");
  EXPECT_EQ(map[0].mountPoint, "/media/user/USB DISK");
  // With no medium and no partition the whole disk is the volume, so node and disk are the same.
  EXPECT_EQ(map[1].node, "/dev/sdc");  // the empty card reader is listed
  EXPECT_EQ(map[1].disk, "/dev/sdc");
  EXPECT_EQ(map[2].node, "/dev/sda1");
  EXPECT_EQ(map[3].node, "/dev/sda2");
  EXPECT_EQ(map[3].disk, "/dev/sda");
  EXPECT_EQ(map[4].node, "/dev/sr0");
  // An empty mount point stands for a volume that is not mounted.
  EXPECT_EQ(map[2].mountPoint, "");
}

TEST_F(FakeMachine, LettersStayWhenADeviceLeavesAndANewVolumeTakesTheLowestFree) {
  LinuxPlatform p(tree_.root());
  // This first call assigns the letters; without it there would be nothing for the removal below
  // to keep.
  p.LogicalDriveStrings();
  tree_.Remove(testing::kFlashUsb);
  // C is freed and the other four keep D to G rather than shifting down.
  EXPECT_EQ(p.LogicalDriveStrings(), (std::vector<std::string>{"D:\\", "E:\\", "F:\\", "G:\\"}));
  // The map is read in letter order, so with C gone sda1 (E) is now second, after sdc (D).
  EXPECT_EQ(p.DriveMap()[1].node, "/dev/sda1");
  testing::AddUsbFlashBehindHub(tree_);
  p.LogicalDriveStrings();
  // The returning flash disk takes the lowest free letter, which is C again.
  EXPECT_EQ(p.DriveMap()[0].node, "/dev/sdb1");
  EXPECT_EQ(p.DriveMap()[0].letter, 'C');
}

TEST_F(FakeMachine, UsbFlashDisk) {
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  const Handle h = OpenDrive(p, 'C');
  ASSERT_NE(h, kInvalidHandle);
  const auto d = p.StorageDescriptor(h);
  ASSERT_TRUE(d);
  // The descriptor fields are read through Text and ReadLe32, so the test sees the bytes a caller
  // would see.
  EXPECT_EQ(ReadLe32(*d, sd::kBusType), sd::kBusUsb);
  EXPECT_EQ(Text(*d, sd::kVendorIdOffset), "SMI     ");
  EXPECT_EQ(Text(*d, sd::kProductIdOffset), "USB DISK        ");
  EXPECT_EQ(Text(*d, sd::kProductRevisionOffset), "1100");
  EXPECT_EQ((*d)[10], 1);  // removable media

  const auto n = p.GetDeviceNumber(h);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->deviceType, 7u);
  EXPECT_EQ(n->partitionNumber, 1u);
  EXPECT_EQ(p.DeviceCharacteristics(h), 1u);
  const auto g = p.DriveGeometry(h);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->bytesPerSector, 512u);
  EXPECT_EQ(g->tracksPerCylinder, 255u);
  EXPECT_EQ(g->sectorsPerTrack, 63u);
  // Geometry is made up as 255 heads and 63 sectors per track: 15728640 sectors / 16065 = 979
  // cylinders, the remainder dropped.
  EXPECT_EQ(g->cylinders, 15728640LL * 512 / (255 * 63 * 512));
  EXPECT_EQ(g->mediaType, 11u);
  const auto part = p.PartitionInfo(h);
  ASSERT_TRUE(part);
  // The partition starts at sector 2048 (1048576 bytes) and its 15726592 sectors run to sector
  // 15728640, the end of the disk.
  EXPECT_EQ(part->startingOffset, 2048 * 512);
  EXPECT_EQ(part->partitionLength, 15726592LL * 512);
  EXPECT_EQ(part->partitionNumber, 1u);
  EXPECT_EQ(part->partitionType, 0x0C);
  EXPECT_EQ(part->bootIndicator, 1);
  EXPECT_EQ(p.FileSystemName("C:\\"), "FAT32");
  // The volume size equals the partition length: 15726592 × 512 = 8052015104 bytes.
  EXPECT_EQ(p.VolumeTotalBytes("C:"), 15726592ULL * 512);
  EXPECT_EQ(p.GetDriveType("C:\\"), kDriveRemovable);
  EXPECT_EQ(p.DosDeviceName("C:"), "\\Device\\HarddiskVolume1");
  // No device node in a captured tree: commands fail, honestly.
  std::vector<std::uint8_t> block(80, 0), buffer(512, 0xEE);
  // A 6-byte CDB length is set so the request itself is well formed and the failure comes from the
  // missing device node.
  block[scsi_block::kCdbLength] = 6;
  EXPECT_FALSE(p.ScsiPassThrough(h, block, buffer));
  // The buffer was filled with 0xEE, so an unchanged first byte shows a failed command wrote
  // nothing.
  EXPECT_EQ(buffer[0], 0xEE);
  p.Close(h);
  // After Close the same handle value answers no more requests.
  EXPECT_FALSE(p.StorageDescriptor(h));
}

TEST_F(FakeMachine, UsbFlashDiskInstancesClimbToTheHub) {
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  // Three disk interfaces: the flash disk, the card reader and the SSD; the optical drive belongs
  // to the CD-ROM class and the loop device to none.
  const auto disks = p.PresentInterfaces(InterfaceClass::kDisk);
  ASSERT_EQ(disks.size(), 3u);
  EXPECT_EQ(disks[0],
            "\\\\?\\usbstor#disk&ven_smi&prod_usb_disk&rev_1100#aa00000000000489&0#"
            "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}");
  // Opening an interface path with no access still reaches the same disk as volume C, which the
  // equal device numbers below confirm.
  const Handle h = p.Open(disks[0], Access::kNone);
  const auto n = p.GetDeviceNumber(h);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->deviceNumber, p.GetDeviceNumber(OpenDrive(p, 'C'))->deviceNumber);

  const auto id = p.InterfaceInstanceId(disks[0]);
  // The instance ends in the serial number plus "&0", while the parent USB device below carries
  // the bare serial.
  EXPECT_EQ(id, "USBSTOR\\DISK&VEN_SMI&PROD_USB_DISK&REV_1100\\AA00000000000489&0");
  EXPECT_EQ(p.Property(*id, DeviceProperty::kClass), "DiskDrive");
  EXPECT_EQ(p.Property(*id, DeviceProperty::kFriendlyName), "SMI USB DISK USB Device");
  EXPECT_EQ(p.Property(*id, DeviceProperty::kDeviceDesc), "Disk drive");
  EXPECT_EQ(p.RemovalPolicy(*id), 3u);
  const auto parent = p.Parent(*id);
  EXPECT_EQ(parent, "USB\\VID_090C&PID_1000\\AA00000000000489");
  const auto hub = p.Parent(*parent);
  ASSERT_TRUE(hub);
  // Only the prefix is fixed; the rest of the hub's instance is made up by the backend.
  EXPECT_TRUE(hub->starts_with("USB\\VID_05E3&PID_0608\\6&")) << *hub;
  const auto root = p.Parent(*hub);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->starts_with("USB\\ROOT_HUB20\\4&")) << *root;
  // The chain climbs disk, stick, hub, root hub and then the PCI host controller.
  EXPECT_TRUE(p.Parent(*root)->starts_with("PCI\\VEN_8086&DEV_A36D"));
}

// Two sticks of one make and serial number are two devices: each disk has
// an instance of its own, and its parent is its own stick (an eject of one
// must never reach the other).
TEST_F(FakeMachine, TwinSticksWithOneSerialNumberStayApart) {
  // The twin repeats the first stick's make and serial number.
  testing::AddTwinOfUsbFlash(tree_);
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  std::vector<std::string> sticks;
  for (const std::string& path : p.PresentInterfaces(InterfaceClass::kDisk)) {
    // Only the SMI sticks are kept; the card reader and SSD would spoil the count of two.
    if (path.find("usbstor#disk&ven_smi") != std::string::npos) sticks.push_back(path);
  }
  ASSERT_EQ(sticks.size(), 2u);
  const auto first = p.InterfaceInstanceId(sticks[0]);
  const auto second = p.InterfaceInstanceId(sticks[1]);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  const auto firstParent = p.Parent(*first), secondParent = p.Parent(*second);
  ASSERT_TRUE(firstParent && secondParent);
  EXPECT_NE(*firstParent, *secondParent);
  for (const auto& parent : {*firstParent, *secondParent}) {
    EXPECT_TRUE(parent.starts_with("USB\\VID_090C&PID_1000\\")) << parent;
  }
  // Distinct parents, yet one grandparent: both sticks sit on the same hub.
  EXPECT_EQ(p.Parent(*firstParent), p.Parent(*secondParent));  // the same hub
}

TEST_F(FakeMachine, SataSsdOnAhci) {
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  const Handle h = OpenDrive(p, 'E');
  const auto d = p.StorageDescriptor(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(ReadLe32(*d, sd::kBusType), sd::kBusSata);
  // The SSD reports characteristics 0 where the flash disk reported 1.
  EXPECT_EQ(p.DeviceCharacteristics(h), 0u);
  EXPECT_EQ(p.GetDriveType("E:\\"), kDriveFixed);
  EXPECT_EQ(p.DriveGeometry(h)->mediaType, 12u);
  EXPECT_EQ(p.FileSystemName("F:\\"), "NTFS");
  // E is sda1 with no file-system type known, so no name is given rather than a guess.
  EXPECT_FALSE(p.FileSystemName("E:\\"));  // no file system known
  const auto e = p.GetDeviceNumber(h), f = p.GetDeviceNumber(OpenDrive(p, 'F'));
  // Two partitions of one disk share the device number and differ only in partition number.
  EXPECT_EQ(e->deviceNumber, f->deviceNumber);
  EXPECT_EQ(f->partitionNumber, 2u);

  // The physical drive path is built from the device number, as a caller would.
  const auto physical =
      p.Open("\\\\.\\PHYSICALDRIVE" + std::to_string(e->deviceNumber), Access::kNone);
  ASSERT_NE(physical, kInvalidHandle);
  // The whole disk: 488397168 sectors / 16065 gives 30401 cylinders.
  EXPECT_EQ(p.DriveGeometry(physical)->cylinders, 488397168LL * 512 / (255 * 63 * 512));
  // A whole disk has no partition entry, only its volumes do.
  EXPECT_FALSE(p.PartitionInfo(physical));
  // The disk's own length, as lsblk --bytes gives it; a volume has none.
  EXPECT_EQ(p.DiskLengthBytes(physical), 488397168ULL * 512);
  // 488397168 × 512 = 250059350016 bytes; the volume handle gets no disk length.
  EXPECT_FALSE(p.DiskLengthBytes(h));

  const auto disks = p.PresentInterfaces(InterfaceClass::kDisk);
  // Index 2 holds the SSD, after the flash disk and the card reader.
  const auto id = p.InterfaceInstanceId(disks[2]);
  ASSERT_TRUE(id);
  EXPECT_TRUE(id->starts_with("IDE\\DISKSAMSUNG_SSD_870"));
  EXPECT_EQ(p.RemovalPolicy(*id), 1u);
  EXPECT_EQ(p.Property(*id, DeviceProperty::kFriendlyName), "Samsung SSD 870 ATA Device");
  const auto controller = p.Parent(*id);
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->starts_with("PCI\\VEN_8086&DEV_3A22&SUBSYS_20F717AA&REV_03\\3&"));
  // FA is the AHCI function 00:1f.2 packed as device × 8 + function: 0x1f × 8 + 2 = 0xFA.
  EXPECT_TRUE(controller->ends_with("&0&FA"));
}

// Without a medium, everything about the contents fails, yet the drive type and descriptor still
// answer from the reader itself.
TEST_F(FakeMachine, CardReaderWithoutMedium) {
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  const Handle h = OpenDrive(p, 'D');
  const auto d = p.StorageDescriptor(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(ReadLe32(*d, sd::kBusType), sd::kBusUsb);
  EXPECT_EQ(Text(*d, sd::kVendorIdOffset), "Generic-");
  EXPECT_FALSE(p.DriveGeometry(h));
  EXPECT_FALSE(p.PartitionInfo(h));
  EXPECT_FALSE(p.FileSystemName("D:\\"));
  EXPECT_FALSE(p.VolumeTotalBytes("D:\\"));
  EXPECT_EQ(p.GetDriveType("D:\\"), kDriveRemovable);
  // No serial: a made-up instance of three tokens.
  const auto id = p.InterfaceInstanceId(p.PresentInterfaces(InterfaceClass::kDisk)[1]);
  ASSERT_TRUE(id);
  // With no serial, the instance is a made-up one of three tokens starting "7&".
  EXPECT_TRUE(id->starts_with("USBSTOR\\DISK&VEN_GENERIC-&PROD_SD/MMC&REV_1.00\\7&")) << *id;
  EXPECT_TRUE(p.Parent(*id)->starts_with("USB\\VID_0BDA&PID_0158\\6&"));
}

TEST_F(FakeMachine, OpticalDrive) {
  LinuxPlatform p(tree_.root());
  p.LogicalDriveStrings();
  const Handle h = OpenDrive(p, 'G');
  const auto d = p.StorageDescriptor(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(ReadLe32(*d, sd::kBusType), sd::kBusAtapi);
  EXPECT_EQ((*d)[8], 5);
  const auto n = p.GetDeviceNumber(h);
  EXPECT_EQ(n->deviceType, 2u);
  // The drive is the first optical drive, matching CdRom0 below.
  EXPECT_EQ(n->deviceNumber, 0u);
  EXPECT_EQ(p.GetDriveType("G:\\"), kDriveCdrom);
  EXPECT_EQ(p.DosDeviceName("G:"), "\\Device\\CdRom0");
  const auto cdroms = p.PresentInterfaces(InterfaceClass::kCdrom);
  ASSERT_EQ(cdroms.size(), 1u);
  const auto id = p.InterfaceInstanceId(cdroms[0]);
  EXPECT_EQ(p.Property(*id, DeviceProperty::kClass), "CDROM");
}

TEST_F(FakeMachine, UsbTreeThroughTheHubRequests) {
  LinuxPlatform p(tree_.root());
  // Host controllers are counted from 0; the tree has one, so HCD1 does not open.
  const Handle hcd = p.Open("\\\\.\\HCD0", Access::kWrite);
  ASSERT_NE(hcd, kInvalidHandle);
  EXPECT_EQ(p.Open("\\\\.\\HCD1", Access::kWrite), kInvalidHandle);
  EXPECT_TRUE(p.HcdDriverKeyName(hcd));
  const auto rootName = p.RootHubName(hcd);
  ASSERT_TRUE(rootName);
  const Handle root = p.Open("\\\\.\\" + *rootName, Access::kWrite);
  ASSERT_NE(root, kInvalidHandle);
  EXPECT_EQ(p.HubPortCount(root), 4);
  // Port 1 is empty, status 0; port 5 is past the root hub's four ports and gives nothing.
  EXPECT_EQ(p.NodeConnection(root, 1)->connectionStatus, 0u);
  EXPECT_FALSE(p.NodeConnection(root, 5));
  const auto port2 = p.NodeConnection(root, 2);
  ASSERT_TRUE(port2);
  EXPECT_EQ(port2->connectionStatus, 1u);
  EXPECT_TRUE(port2->deviceIsHub);

  // Only a port with a hub behind it has a name to open; the flash disk's port 3 has none.
  const Handle hub = p.Open("\\\\.\\" + *p.NodeConnectionName(root, 2), Access::kWrite);
  ASSERT_NE(hub, kInvalidHandle);
  const auto flash = p.NodeConnection(hub, 3);
  ASSERT_TRUE(flash);
  EXPECT_FALSE(flash->deviceIsHub);
  ASSERT_EQ(flash->deviceDescriptor.size(), 18u);
  // The device descriptor is 18 bytes; idVendor at offset 8 matches VID_090C in the instance ID.
  EXPECT_EQ(ReadLe16(flash->deviceDescriptor, 8), 0x090c);
  EXPECT_FALSE(p.NodeConnectionName(hub, 3));

  // The value's high byte is the descriptor type and the low byte its index: type 3, index 0 is
  // the list of language IDs.
  EXPECT_EQ(p.DescriptorFromNode(hub, 3, 0x0300, 0, 4), (std::vector<std::uint8_t>{4, 3, 9, 4}));
  const auto product = p.DescriptorFromNode(hub, 3, 0x0302, 0x0409, 255);
  ASSERT_TRUE(product);
  // 18 bytes is the 2-byte header plus 8 UTF-16 characters.
  EXPECT_EQ(product->size(), 18u);
  EXPECT_EQ((*product)[2], 'U');
  EXPECT_FALSE(p.DescriptorFromNode(hub, 3, 0x0302, 0x0407, 255));  // only one language
  EXPECT_FALSE(p.DescriptorFromNode(hub, 3, 0x0307, 0x0409, 255));  // no such string
  // Type 2, index 0 is the first configuration, returned at its total length of 32 bytes although
  // 256 were allowed.
  const auto config = p.DescriptorFromNode(hub, 3, 0x0200, 0, 256);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->size(), 32u);
  EXPECT_EQ((*config)[8], 50);                                // bMaxPower: 100 mA
  EXPECT_FALSE(p.DescriptorFromNode(hub, 2, 0x0100, 0, 18));  // nothing on port 2
}

TEST_F(FakeMachine, SystemNames) {
  LinuxPlatform p(tree_.root());
  // The name joins PRETTY_NAME from os-release with the kernel release.
  EXPECT_EQ(p.NativeOsName(), "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
  EXPECT_FALSE(p.VersionExtended());
  // The driver description is built from the pci.ids vendor and device lines written in SetUp.
  EXPECT_EQ(p.RegistryString("HKLM\\SYSTEM\\ControlSet001\\Control\\Class\\"
                             "{4D36E96A-E325-11CE-BFC1-08002BE10318}\\0000",
                             "DriverDesc"),
            "Intel Corporation 82801JI (ICH10 Family) SATA AHCI Controller");
  EXPECT_TRUE(p.LocalTime());
}

// smartmontools' drive database: the copy update-smart-drivedb keeps
// current before the package's, and none that is too large.
TEST(DriveDatabase, TheUpdatedCopyFirstThenThePackages) {
  // Each step below builds a fresh platform over the tree as it stands.
  constexpr const char* kUpdated = "/var/lib/smartmontools/drivedb/drivedb.h";
  constexpr const char* kPackaged = "/usr/share/smartmontools/drivedb.h";
  FakeTree tree;
  EXPECT_FALSE(LinuxPlatform(tree.root()).DriveDatabaseText());
  tree.File(kPackaged, "/* packaged */");
  EXPECT_EQ(LinuxPlatform(tree.root()).DriveDatabaseText(), "/* packaged */");
  tree.File(kUpdated, "/* updated */");
  EXPECT_EQ(LinuxPlatform(tree.root()).DriveDatabaseText(), "/* updated */");
  // One byte over kDriveDatabaseMaxBytes makes the updated copy unusable, and the packaged one is
  // used again.
  tree.File(kUpdated, std::string(kDriveDatabaseMaxBytes + 1, ' '));
  EXPECT_EQ(LinuxPlatform(tree.root()).DriveDatabaseText(), "/* packaged */");
}

TEST(EmptyTree, NothingToListAndNothingOpens) {
  FakeTree tree;
  LinuxPlatform p(tree.root());
  EXPECT_TRUE(p.LogicalDriveStrings().empty());
  EXPECT_EQ(p.Open("\\\\.\\C:", Access::kQuery), kInvalidHandle);
  EXPECT_EQ(p.Open("\\\\.\\PHYSICALDRIVE0", Access::kNone), kInvalidHandle);
  // A suffix that is not a number opens nothing, just as a missing disk does.
  EXPECT_EQ(p.Open("\\\\.\\PHYSICALDRIVEx", Access::kNone), kInvalidHandle);
  // Without the "\\.\" prefix a bare letter does not open.
  EXPECT_EQ(p.Open("C:", Access::kQuery), kInvalidHandle);
  EXPECT_EQ(p.GetDriveType("C:\\"), kDriveNoRootDir);
  EXPECT_FALSE(p.NativeOsName());
  // An instance ID that no device has gives kFailed rather than another outcome.
  EXPECT_EQ(p.RequestEject("USB\\VID_1&PID_2\\3"), EjectOutcome::kFailed);
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
