// Letters, instance IDs, mount table, file-system names, string
// descriptors and system names: the texts the backend makes.

#include <gtest/gtest.h>

#include "platform/linux/file_systems.h"
#include "platform/linux/instance_ids.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/stable_slots.h"
#include "platform/linux/sysfs_descriptors.h"
#include "platform/linux/system_names.h"

namespace zentrova::platform::linux_backend {
namespace {

// Slot 0 is C, so LetterOfSlot(3) is F; SlotOfLetter takes either case and gives nothing for A or
// B.
TEST(StableSlots, LettersStayWhileVolumesStayAndNewOnesTakeTheLowestFree) {
  StableSlots letters(kLetterCount);
  letters.Update({"sda1", "sda2", "sdb1"});
  EXPECT_EQ(letters.KeysBySlot(), (std::vector<std::string>{"sda1", "sda2", "sdb1"}));
  letters.Update({"sda1", "sdb1"});  // sda2 (D) went away
  EXPECT_EQ(letters.SlotOf("sdb1"), 2u);
  EXPECT_FALSE(letters.KeyAt(1));
  // sdc1 takes slot 1, freed by sda2; sdd1 gets slot 3 because 0, 1 and 2 hold sda1, sdc1 and
  // sdb1.
  letters.Update({"sdc1", "sda1", "sdb1", "sdd1"});  // listed first, placed lowest
  EXPECT_EQ(letters.SlotOf("sdc1"), 1u);
  EXPECT_EQ(letters.SlotOf("sdd1"), 3u);
  EXPECT_EQ(LetterOfSlot(3), 'F');
  EXPECT_EQ(SlotOfLetter('f'), 3u);
  EXPECT_FALSE(SlotOfLetter('B'));
}

// Thirty volumes fill every slot, and v129, listed last, is left without one.
TEST(StableSlots, VolumesBeyondZGetNoLetter) {
  StableSlots letters(kLetterCount);
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("v" + std::to_string(100 + i));
  letters.Update(many);
  EXPECT_EQ(letters.KeysBySlot().size(), kLetterCount);
  EXPECT_FALSE(letters.SlotOf("v129"));
}

TEST(InstanceIds, UsbDiskAndItsParent) {
  // Vendor and product are uppercased, trailing spaces dropped and inner spaces turned into
  // underscores; a comma also becomes an underscore.
  EXPECT_EQ(UsbStorInstanceId(false, "Generic ", "Flash Disk      ", "8.07", "AA00000000000489&0"),
            "USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\AA00000000000489&0");
  EXPECT_EQ(UsbDeviceInstanceId(0x090c, 0x1000, "AA00000000000489"),
            "USB\\VID_090C&PID_1000\\AA00000000000489");
  EXPECT_EQ(UsbStorInstanceId(true, "HL-DT-ST", "DVD,RW", "1.0", "x"),
            "USBSTOR\\CDROM&VEN_HL-DT-ST&PROD_DVD_RW&REV_1.0\\x");
  // The root hub's name follows the USB version in BCD: 0x0110 plain, 0x0200 with 20, 0x0310 with
  // 30.
  EXPECT_EQ(RootHubInstanceId(0x0110, "4&0&0"), "USB\\ROOT_HUB\\4&0&0");
  EXPECT_EQ(RootHubInstanceId(0x0200, "4&0&0"), "USB\\ROOT_HUB20\\4&0&0");
  EXPECT_EQ(RootHubInstanceId(0x0310, "4&0&0"), "USB\\ROOT_HUB30\\4&0&0");
}

TEST(InstanceIds, SerialsThatCannotNameAnInstanceAreMadeUp) {
  // A usable serial is uppercased; a space, a comma, a non-ASCII byte or an empty string makes it
  // unusable.
  EXPECT_EQ(UsableSerial(std::string("aa0012")), "AA0012");
  EXPECT_FALSE(UsableSerial(std::string("12 34")));
  EXPECT_FALSE(UsableSerial(std::string("12,34")));
  EXPECT_FALSE(UsableSerial(std::string("\xC3\xA9")));
  EXPECT_FALSE(UsableSerial(std::string()));
  const std::string made = MadeUpInstance(7, "/sys/devices/x/1-2", "0");
  EXPECT_EQ(made.size(), 12u);  // "7&" + 8 digits + "&0": three tokens, no serial
  // The made-up instance depends only on its inputs, so the same device path gives the same ID and
  // another path a different one.
  EXPECT_EQ(made, MadeUpInstance(7, "/sys/devices/x/1-2", "0"));
  EXPECT_NE(made, MadeUpInstance(7, "/sys/devices/x/1-3", "0"));
}

TEST(InstanceIds, PciControllerAndAtaDisk) {
  PciIds ids{0x8086, 0x3a22, 0x17aa, 0x20f7, 0x03};
  EXPECT_EQ(PciInstanceId(ids, "3&33FD14CA&0&FA"),
            "PCI\\VEN_8086&DEV_3A22&SUBSYS_20F717AA&REV_03\\3&33FD14CA&0&FA");
  // Device 0x1f and function 2 pack to 0x1f × 8 + 2 = 0xFA.
  EXPECT_EQ(PciDeviceFunction("0000:00:1f.2"), 0xFA);
  EXPECT_FALSE(PciDeviceFunction("garbage"));
  // Spaces in the model become underscores and the model and revision are padded out with
  // underscores.
  EXPECT_EQ(IdeInstanceId(false, "ST3500418AS     ", "CC38", "5&1&0&0.0.0"),
            "IDE\\DISKST3500418AS_____________________________CC38____\\5&1&0&0.0.0");
  // The path lowercases the ID, turns each backslash into '#' and appends the class GUID in
  // braces.
  EXPECT_EQ(InterfacePath("USBSTOR\\DISK&VEN_X\\AB&0", InterfaceClass::kDisk),
            "\\\\?\\usbstor#disk&ven_x#ab&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}");
}

TEST(MountTable, DecodesEscapesAndSkipsMalformedLines) {
  const auto mounts = ParseMountInfo(
      "22 1 254:0 / / rw shared:1 - ext4 /dev/vda rw\n"
      "garbage line\n"
      "96 22 8:17 / /media/u/USB\\040DISK rw - vfat /dev/sdb1 rw\n"
      "97 22 0:45 / /mnt/nfs rw - nfs server:/x rw\n"
      "98 22 8:x / /bad rw - vfat /dev/sdz rw\n");
  // The garbage line and the one with a non-numeric minor "8:x" are skipped, leaving three
  // entries.
  ASSERT_EQ(mounts.size(), 3u);
  // The octal escape \040 in the mount point is decoded to a space.
  EXPECT_EQ(mounts[1].mountPoint, "/media/u/USB DISK");
  EXPECT_EQ(mounts[1].fsType, "vfat");
  EXPECT_EQ(FindMount(mounts, 8, 17, "/dev/sdb1")->mountPoint, "/media/u/USB DISK");
  // No entry has 0:0, so the lookup matches on the source /dev/vda and finds the root mount.
  EXPECT_EQ(FindMount(mounts, 0, 0, "/dev/vda")->mountPoint, "/");
  EXPECT_FALSE(FindMount(mounts, 8, 18, "/dev/sdb2"));
}

TEST(FileSystemNames, AsTheOtherSystemNamesThem) {
  struct Case {
    FileSystemId id;
    std::uint64_t bytes;
    const char* name;
  };
  // vfat uses its version when given; without one the size decides: 8 GiB gives FAT32 and 1 GiB
  // gives FAT.
  for (const Case& c : {Case{{"vfat", "FAT32"}, 1, "FAT32"}, Case{{"vfat", "FAT16"}, 1, "FAT"},
                        Case{{"vfat", ""}, 8ULL << 30, "FAT32"}, Case{{"vfat", ""}, 1 << 30, "FAT"},
                        Case{{"exfat", ""}, 1, "exFAT"}, Case{{"ntfs", ""}, 1, "NTFS"},
                        Case{{"iso9660", ""}, 1, "CDFS"}, Case{{"ext4", "1.0"}, 1, "ext4"}}) {
    EXPECT_EQ(FileSystemDisplayName(c.id, c.bytes), c.name) << c.id.type << c.id.version;
  }
  // With no table type, partition type or flags there is no entry.
  EXPECT_FALSE(EntryFromUdev(std::nullopt, std::nullopt, std::nullopt));
  const auto dos = EntryFromUdev("dos", "0xc", "0x80");
  EXPECT_EQ(dos->type, 0x0C);
  EXPECT_TRUE(dos->bootable);
  // A GPT type is a GUID, not a number, so the type is 0.
  EXPECT_EQ(EntryFromUdev("gpt", "ebd0a0a2-b9e5-4433-87c0-68b6b72699c7", "0x4")->type, 0);
}

TEST(UsbDescriptors, StringsAsUtf16WithinDescriptorLimits) {
  // The first byte is the whole length: 2 header bytes plus 2 per UTF-16 unit, so "USB" gives 8.
  EXPECT_EQ(StringDescriptor("USB", 255),
            (std::vector<std::uint8_t>{8, 3, 'U', 0, 'S', 0, 'B', 0}));
  EXPECT_EQ(StringDescriptor("\xC3\xA9\xE4\xB8\xAD", 255),
            (std::vector<std::uint8_t>{6, 3, 0xE9, 0x00, 0x2D, 0x4E}));
  // A four-byte UTF-8 sequence becomes two UTF-16 units, a surrogate pair.
  EXPECT_EQ(StringDescriptor("\xF0\x9F\x98\x80", 255),
            (std::vector<std::uint8_t>{6, 3, 0x3D, 0xD8, 0x00, 0xDE}));
  // A byte that cannot start a sequence becomes U+FFFD and decoding goes on with the next byte.
  EXPECT_EQ(StringDescriptor("\xFF"
                             "A",
                             255),
            (std::vector<std::uint8_t>{6, 3, 0xFD, 0xFF, 'A', 0}));
  // A cut-off sequence gives one U+FFFD per byte.
  EXPECT_EQ(StringDescriptor("\xE4\xB8", 255),
            (std::vector<std::uint8_t>{6, 3, 0xFD, 0xFF, 0xFD, 0xFF}));
  const auto longest = StringDescriptor(std::string(300, 'x'), 255);
  // 255 cannot hold a whole 2-byte unit after the header, so the limit is cut to 254: 2 + 2 × 126.
  EXPECT_EQ(longest.size(), 254u);
  EXPECT_EQ(longest[0], 254);
  EXPECT_EQ(StringDescriptor("USB", 4).size(), 4u);
  // One language ID, 0x0409, stored little-endian.
  EXPECT_EQ(LanguageDescriptor(4), (std::vector<std::uint8_t>{4, 3, 0x09, 0x04}));
}

TEST(UsbDescriptors, ConfigurationsAreCutToWhatIsThere) {
  std::vector<std::uint8_t> d(18, 0);
  // The configuration's wTotalLength, bytes 2 and 3, says 32.
  const std::vector<std::uint8_t> config = {9, 2, 32, 0, 1, 1, 0, 0x80, 50};
  d.insert(d.end(), config.begin(), config.end());
  d.resize(18 + 32, 0);
  EXPECT_EQ(ConfigurationFrom(d, 0, 256)->size(), 32u);
  // The caller's limit of 9 cuts the 32 bytes down to 9.
  EXPECT_EQ(ConfigurationFrom(d, 0, 9)->size(), 9u);
  // Only one configuration is present, so index 1 gives nothing.
  EXPECT_FALSE(ConfigurationFrom(d, 1, 256));
  d.resize(18 + 20);  // wTotalLength says 32, only 20 there
  EXPECT_EQ(ConfigurationFrom(d, 0, 256)->size(), 20u);
  // With a total length of 0 the walk cannot step to a next configuration, so asking for index 3
  // must end with nothing.
  d[18 + 2] = 0;  // a total length of 0 must not loop
  EXPECT_FALSE(ConfigurationFrom(d, 3, 256));
}

TEST(SystemNames, OsReleaseAndKernel) {
  EXPECT_EQ(PrettyName("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  // Single quotes are taken off too, and a backslash escapes the quote after it.
  EXPECT_EQ(PrettyName("PRETTY_NAME='Arch Linux'"), "Arch Linux");
  EXPECT_EQ(PrettyName("PRETTY_NAME=\"A \\\"B\\\"\""), "A \"B\"");
  EXPECT_FALSE(PrettyName("NAME=x"));
  EXPECT_EQ(OsName("Debian", "6.1.0-18-amd64"), "Debian, Linux 6.1.0-18-amd64");
  // With no os-release name, only the kernel part is given; with neither, there is no name.
  EXPECT_EQ(OsName(std::nullopt, "6.1.0"), "Linux 6.1.0");
  EXPECT_FALSE(OsName(std::nullopt, std::nullopt));
}

TEST(SystemNames, ControllerLookupKeys) {
  // The second controller has no name, as when pci.ids lacks it.
  const std::vector<StorageController> controllers = {
      {0x8086, 0x3a22, 0x010601, "Intel Corporation 82801JI (ICH10 Family) SATA AHCI Controller"},
      {0x1b4b, 0x9172, 0x010601, std::nullopt}};
  const std::string base = "HKLM\\SYSTEM\\ControlSet001\\Control\\";
  // The cc part is the top 16 bits of class 0x010601, 0106.
  EXPECT_EQ(
      ControllerRegistryValue(
          controllers, base + "CriticalDeviceDatabase\\pci#ven_8086&dev_3a22&cc_0106", "ClassGUID"),
      "{4D36E96A-E325-11CE-BFC1-08002BE10318}");
  EXPECT_FALSE(ControllerRegistryValue(
      controllers, base + "CriticalDeviceDatabase\\pci#ven_8086&dev_3a23", "ClassGUID"));
  const std::string classKey = base + "Class\\{4D36E96A-E325-11CE-BFC1-08002BE10318}\\";
  // The four-digit subkey is the index in the controller list, so 0000 is the first controller.
  EXPECT_EQ(ControllerRegistryValue(controllers, classKey + "0000", "MatchingDeviceId"),
            "pci\\ven_8086&dev_3a22&cc_0106");
  EXPECT_EQ(ControllerRegistryValue(controllers, classKey + "0000", "DriverDesc"),
            "Intel Corporation 82801JI (ICH10 Family) SATA AHCI Controller");
  // 0001 is the second controller, which has no name to give.
  EXPECT_FALSE(ControllerRegistryValue(controllers, classKey + "0001", "DriverDesc"));
  // A subkey of five digits is not read as an index.
  EXPECT_FALSE(ControllerRegistryValue(controllers, classKey + "00010", "DriverDesc"));
  EXPECT_FALSE(ControllerRegistryValue(controllers, "HKCU\\x", "y"));
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
