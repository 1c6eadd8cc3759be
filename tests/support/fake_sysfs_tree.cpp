#include "support/fake_sysfs_tree.h"

#include <filesystem>
#include <fstream>

namespace zentrova::testing {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Links are replaced, so a device can be added again after it left.
void Link(const fs::path& target, const fs::path& link) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

std::string Name(const std::string& syspath) { return fs::path(syspath).filename().string(); }

void AddUsb(FakeTree& tree, const std::string& syspath,
            const std::vector<std::uint8_t>& descriptors,
            std::map<std::string, std::string> attributes) {
  tree.Add({syspath, "usb", {{"DEVTYPE", "usb_device"}}, std::move(attributes)});
  tree.Binary(syspath, "descriptors", descriptors);
}

void AddScsiChain(FakeTree& tree, const std::string& hostPath, const std::string& host,
                  const std::string& target, const std::string& lun,
                  std::map<std::string, std::string> inquiry) {
  tree.Add({hostPath + "/" + host, "scsi", {{"DEVTYPE", "scsi_host"}}, {}});
  tree.Add({hostPath + "/" + host + "/" + target, "scsi", {{"DEVTYPE", "scsi_target"}}, {}});
  tree.Add({hostPath + "/" + host + "/" + target + "/" + lun,
            "scsi",
            {{"DEVTYPE", "scsi_device"}},
            std::move(inquiry)});
}

void AddDisk(FakeTree& tree, const std::string& syspath, const std::string& major,
             const std::string& minor, const std::string& removable, const std::string& size) {
  tree.Add({syspath,
            "block",
            {{"DEVTYPE", "disk"}, {"DEVNAME", Name(syspath)}, {"MAJOR", major}, {"MINOR", minor}},
            {{"removable", removable}, {"size", size}, {"queue/logical_block_size", "512"}}});
}

void AddPartition(FakeTree& tree, const std::string& disk, const std::string& name,
                  const std::string& major, const std::string& minor, const std::string& number,
                  const std::string& start, const std::string& size) {
  tree.Add({disk + "/" + name,
            "block",
            {{"DEVTYPE", "partition"}, {"DEVNAME", name}, {"MAJOR", major}, {"MINOR", minor}},
            {{"partition", number}, {"start", start}, {"size", size}}});
}

void AddXhci(FakeTree& tree) {
  tree.Add({kXhci, "pci", {}, {{"class", "0x0c0330"}, {"vendor", "0x8086"}, {"device", "0xa36d"}}});
  AddUsb(tree, std::string(kXhci) + "/usb1",
         UsbDescriptors(0x0200, 9, 0x1d6b, 0x0002, 0x0601, 0, false),
         {{"busnum", "1"}, {"maxchild", "4"}, {"bNumInterfaces", " 1"}});
}

void AddAhci(FakeTree& tree) {
  tree.Add({kAhci,
            "pci",
            {},
            {{"class", "0x010601"},
             {"vendor", "0x8086"},
             {"device", "0x3a22"},
             {"subsystem_vendor", "0x17aa"},
             {"subsystem_device", "0x20f7"},
             {"revision", "0x03"}}});
}

}  // namespace

void FakeTree::Add(const FakeDevice& device) {
  const fs::path dir = fs::path(root_) / device.syspath.substr(1);
  std::string uevent;
  for (const auto& [key, value] : device.uevent) uevent += key + "=" + value + "\n";
  Write(dir / "uevent", uevent);
  for (const auto& [name, value] : device.attributes) Write(dir / name, value + "\n");
  Link("../../../bus/" + device.subsystem, dir / "subsystem");
  const fs::path linkDir = device.subsystem == "block"
                               ? fs::path(root_) / "sys/class/block"
                               : fs::path(root_) / "sys/bus" / device.subsystem / "devices";
  fs::create_directories(linkDir);
  Link(fs::relative(dir, linkDir), linkDir / dir.filename());
}

void FakeTree::Binary(const std::string& syspath, const std::string& name,
                      const std::vector<std::uint8_t>& bytes) {
  Write(fs::path(root_) / syspath.substr(1) / name, std::string(bytes.begin(), bytes.end()));
}

void FakeTree::Udev(const std::string& id, const std::map<std::string, std::string>& properties) {
  std::string text;
  for (const auto& [key, value] : properties) text += "E:" + key + "=" + value + "\n";
  Write(fs::path(root_) / "run/udev/data" / id, text);
}

void FakeTree::File(const std::string& path, const std::string& content) {
  Write(fs::path(root_) / path.substr(1), content);
}

void FakeTree::Remove(const std::string& syspath) {
  fs::remove_all(fs::path(root_) / syspath.substr(1));
}

std::vector<std::uint8_t> UsbDescriptors(std::uint16_t bcdUsb, std::uint8_t deviceClass,
                                         std::uint16_t vid, std::uint16_t pid,
                                         std::uint16_t bcdDevice, std::uint8_t maxPower,
                                         bool strings) {
  const auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  const auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  const std::uint8_t s = strings ? 1 : 0;
  return {18, 1, lo(bcdUsb), hi(bcdUsb), deviceClass, 0, 0, 64, lo(vid), hi(vid), lo(pid), hi(pid),
          lo(bcdDevice), hi(bcdDevice), s, static_cast<std::uint8_t>(2 * s),
          static_cast<std::uint8_t>(3 * s), 1,
          // configuration, interface, two endpoints
          9, 2, 32, 0, 1, 1, 0, 0x80, maxPower, 9, 4, 0, 0, 2, 8, 6, 0x50, 0, 7, 5, 0x81, 2, 0, 2,
          0, 7, 5, 0x02, 2, 0, 2, 0};
}

// An SMI stick (090c:1000, serial AA00000000000489) with one partition,
// on a hub port: the USB device, its interface, the SCSI chain of `host`
// and the block disk `disk` (minor number `minor`, its partition the next).
static void AddSmiStick(FakeTree& tree, const std::string& usb, const std::string& host,
                        const std::string& disk, int minor) {
  AddUsb(tree, usb, UsbDescriptors(0x0200, 0, 0x090c, 0x1000, 0x1100, 50, true),
         {{"busnum", "1"},
          {"maxchild", "0"},
          {"bNumInterfaces", " 1"},
          {"manufacturer", "SMI Corporation"},
          {"product", "USB DISK"},
          {"serial", "AA00000000000489"}});
  const std::string interface = usb + "/" + Name(usb) + ":1.0";
  tree.Add({interface, "usb", {{"DEVTYPE", "usb_interface"}}, {{"bInterfaceNumber", "00"}}});
  const std::string n = host.substr(4);
  AddScsiChain(
      tree, interface, host, "target" + n + ":0:0", n + ":0:0:0",
      {{"vendor", "SMI     "}, {"model", "USB DISK        "}, {"rev", "1100"}, {"type", "0"}});
  const std::string diskPath =
      interface + "/" + host + "/target" + n + ":0:0/" + n + ":0:0:0/block/" + disk;
  AddDisk(tree, diskPath, "8", std::to_string(minor), "1", "15728640");
  AddPartition(tree, diskPath, disk + "1", "8", std::to_string(minor + 1), "1", "2048", "15726592");
}

void AddUsbFlashBehindHub(FakeTree& tree) {
  AddXhci(tree);
  AddUsb(tree, std::string(kXhci) + "/usb1/1-2",
         UsbDescriptors(0x0200, 9, 0x05e3, 0x0608, 0x6060, 50, false),
         {{"busnum", "1"}, {"maxchild", "4"}, {"bNumInterfaces", " 1"}});
  AddSmiStick(tree, kFlashUsb, "host6", "sdb", 16);
  tree.Udev("b8:17", {{"ID_FS_TYPE", "vfat"},
                      {"ID_FS_VERSION", "FAT32"},
                      {"ID_PART_ENTRY_SCHEME", "dos"},
                      {"ID_PART_ENTRY_TYPE", "0xc"},
                      {"ID_PART_ENTRY_FLAGS", "0x80"}});
  tree.File("/proc/self/mountinfo",
            "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
            "96 22 8:17 / /media/user/USB\\040DISK rw,nosuid shared:40 - vfat /dev/sdb1 rw\n");
}

void AddTwinOfUsbFlash(FakeTree& tree) { AddSmiStick(tree, kTwinFlashUsb, "host8", "sdd", 48); }

void AddCardReaderWithoutMedium(FakeTree& tree) {
  const std::string usb = std::string(kXhci) + "/usb1/1-4";
  AddUsb(tree, usb, UsbDescriptors(0x0200, 0, 0x0bda, 0x0158, 0x5888, 250, false),
         {{"busnum", "1"}, {"maxchild", "0"}, {"bNumInterfaces", " 1"}});
  tree.Add({usb + "/1-4:1.0", "usb", {{"DEVTYPE", "usb_interface"}}, {{"bInterfaceNumber", "00"}}});
  AddScsiChain(
      tree, usb + "/1-4:1.0", "host7", "target7:0:0", "7:0:0:0",
      {{"vendor", "Generic-"}, {"model", "SD/MMC          "}, {"rev", "1.00"}, {"type", "0"}});
  AddDisk(tree, kReaderDisk, "8", "32", "1", "0");
}

void AddSataSsdOnAhci(FakeTree& tree) {
  AddAhci(tree);
  const std::string port = std::string(kAhci) + "/ata1";
  tree.Add({port, "ata", {}, {}});
  AddScsiChain(
      tree, port, "host0", "target0:0:0", "0:0:0:0",
      {{"vendor", "ATA     "}, {"model", "Samsung SSD 870 "}, {"rev", "1B6Q"}, {"type", "0"}});
  AddDisk(tree, kSsdDisk, "8", "0", "0", "488397168");
  AddPartition(tree, kSsdDisk, "sda1", "8", "1", "1", "2048", "1048576");
  AddPartition(tree, kSsdDisk, "sda2", "8", "2", "2", "1050624", "487346176");
  tree.Udev("b8:2", {{"ID_FS_TYPE", "ntfs"}});
}

void AddOpticalDrive(FakeTree& tree) {
  const std::string port = std::string(kAhci) + "/ata2";
  tree.Add({port, "ata", {}, {}});
  AddScsiChain(
      tree, port, "host1", "target1:0:0", "1:0:0:0",
      {{"vendor", "HL-DT-ST"}, {"model", "DVDRAM GH24NSD1 "}, {"rev", "LG00"}, {"type", "5"}});
  AddDisk(tree, kOptical, "11", "0", "1", "0");
}

void AddLoopDevice(FakeTree& tree) {
  AddDisk(tree, "/sys/devices/virtual/block/loop0", "7", "0", "0", "2048");
}

}  // namespace zentrova::testing
