// The Linux backend over a captured device tree: a USB flash disk behind
// an xHCI controller and a SATA disk on AHCI, whose files (sysfs
// attributes, USB descriptors, uevent, udev database, mount table) the
// input may replace. The whole scan and the USB walk then read it.

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "byte_stream.h"
#include "platform/linux/linux_platform.h"
#include "targets.h"
#include "ui/app_state.h"
#include "ui/scan_steps.h"
#include "usb/usb_walk.h"

namespace zentrova::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr const char* kXhci = "sys/devices/pci0000:00/0000:00:14.0";
constexpr const char* kAhci = "sys/devices/pci0000:00/0000:00:1f.2";

// The descriptors of a mass-storage device with strings: device,
// configuration, interface, two bulk endpoints.
const std::string kDescriptors{
    "\x12\x01\x00\x02\x00\x00\x00\x40\x0c\x09\x00\x10\x00\x11\x01\x02\x03\x01"
    "\x09\x02\x20\x00\x01\x01\x00\x80\x32\x09\x04\x00\x00\x02\x08\x06\x50\x00"
    "\x07\x05\x81\x02\x00\x02\x00\x07\x05\x02\x02\x00\x02\x00",
    50};
const std::string kHubDescriptors{
    "\x12\x01\x00\x02\x09\x00\x00\x40\x6b\x1d\x02\x00\x01\x06\x00\x00\x00\x01"
    "\x09\x02\x19\x00\x01\x01\x00\xe0\x00\x09\x04\x00\x00\x01\x09\x00\x00\x00"
    "\x07\x05\x81\x03\x04\x00\x0c",
    43};

struct TreeFile {
  std::string path;  // below the root
  std::string content;
};

// Every file of the tree, in the order the input's choices number them.
std::vector<TreeFile> DefaultFiles() {
  const std::string usb = std::string(kXhci) + "/usb1/1-2";
  const std::string lun = usb + "/1-2:1.0/host6/target6:0:0/6:0:0:0";
  const std::string disk = lun + "/block/sdb";
  const std::string sata = std::string(kAhci) + "/ata1/host0/target0:0:0/0:0:0:0";
  const std::string ssd = sata + "/block/sda";
  return {
      {usb + "/descriptors", kDescriptors},
      {usb + "/manufacturer", "SMI Corporation\n"},
      {usb + "/product", "USB DISK\n"},
      {usb + "/serial", "AA00000000000489\n"},
      {usb + "/uevent", "DEVTYPE=usb_device\nMAJOR=189\nMINOR=1\n"},
      {usb + "/busnum", "1\n"},
      {usb + "/devnum", "2\n"},
      {usb + "/maxchild", "0\n"},
      {usb + "/speed", "480\n"},
      {usb + "/bNumInterfaces", " 1\n"},
      {lun + "/vendor", "SMI     \n"},
      {lun + "/model", "USB DISK        \n"},
      {lun + "/rev", "1100\n"},
      {lun + "/type", "0\n"},
      {lun + "/uevent", "DEVTYPE=scsi_device\n"},
      {disk + "/uevent", "DEVTYPE=disk\nDEVNAME=sdb\nMAJOR=8\nMINOR=16\n"},
      {disk + "/removable", "1\n"},
      {disk + "/size", "7864320\n"},
      {disk + "/queue/logical_block_size", "512\n"},
      {disk + "/sdb1/uevent", "DEVTYPE=partition\nDEVNAME=sdb1\nMAJOR=8\nMINOR=17\n"},
      {disk + "/sdb1/partition", "1\n"},
      {disk + "/sdb1/start", "2048\n"},
      {disk + "/sdb1/size", "7862272\n"},
      {"run/udev/data/b8:16", "E:ID_PART_TABLE_TYPE=dos\nE:ID_BUS=usb\nE:ID_SERIAL=SMI_USB_DISK\n"},
      {"run/udev/data/b8:17",
       "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\nE:ID_PART_ENTRY_SCHEME=dos\n"
       "E:ID_PART_ENTRY_TYPE=0xc\nE:ID_PART_ENTRY_FLAGS=0x80\nE:ID_FS_LABEL=USB_DISK\n"},
      {"proc/self/mountinfo", "36 29 8:17 / /media/user/USB\\040DISK rw - vfat /dev/sdb1 rw\n"},
      {std::string(kXhci) + "/vendor", "0x8086\n"},
      {std::string(kXhci) + "/device", "0xa36d\n"},
      {std::string(kXhci) + "/class", "0x0c0330\n"},
      {std::string(kXhci) + "/uevent", "PCI_SLOT_NAME=0000:00:14.0\n"},
      {std::string(kXhci) + "/usb1/descriptors", kHubDescriptors},
      {std::string(kXhci) + "/usb1/uevent", "DEVTYPE=usb_device\nMAJOR=189\nMINOR=0\n"},
      {std::string(kXhci) + "/usb1/maxchild", "4\n"},
      {std::string(kXhci) + "/usb1/busnum", "1\n"},
      {std::string(kAhci) + "/vendor", "0x8086\n"},
      {std::string(kAhci) + "/device", "0x3a22\n"},
      {std::string(kAhci) + "/class", "0x010601\n"},
      {std::string(kAhci) + "/uevent", "\n"},
      {sata + "/vendor", "ATA     \n"},
      {sata + "/model", "Samsung SSD 860 \n"},
      {sata + "/rev", "4B6Q\n"},
      {sata + "/uevent", "DEVTYPE=scsi_device\n"},
      {ssd + "/uevent", "DEVTYPE=disk\nDEVNAME=sda\nMAJOR=8\nMINOR=0\n"},
      {ssd + "/removable", "0\n"},
      {ssd + "/size", "500118192\n"},
      {"run/udev/data/b8:0", "E:ID_BUS=ata\nE:ID_ATA=1\nE:ID_SERIAL_SHORT=S3Z9NB0K\n"},
      {"etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"},
      {"proc/sys/kernel/osrelease", "6.1.0-18-amd64\n"},
  };
}

// The subsystem of each device folder, and where its link lives.
struct Device {
  std::string syspath;
  std::string subsystem;
};

std::vector<Device> Devices() {
  const std::string usb = std::string(kXhci) + "/usb1/1-2";
  const std::string lun = usb + "/1-2:1.0/host6/target6:0:0/6:0:0:0";
  const std::string sata = std::string(kAhci) + "/ata1/host0/target0:0:0/0:0:0:0";
  return {{kXhci, "pci"},
          {kAhci, "pci"},
          {std::string(kXhci) + "/usb1", "usb"},
          {usb, "usb"},
          {lun, "scsi"},
          {lun + "/block/sdb", "block"},
          {lun + "/block/sdb/sdb1", "block"},
          {sata, "scsi"},
          {sata + "/block/sda", "block"}};
}

void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void BuildTree(const fs::path& root, const std::vector<TreeFile>& files) {
  for (const TreeFile& f : files) Write(root / f.path, f.content);
  for (const Device& d : Devices()) {
    const fs::path dir = root / d.syspath;
    fs::create_directories(dir);
    if (!fs::exists(dir / "uevent")) Write(dir / "uevent", "");
    fs::create_symlink(fs::relative(root / "sys/bus" / d.subsystem, dir), dir / "subsystem");
    const fs::path links = d.subsystem == "block" ? root / "sys/class/block"
                                                  : root / "sys/bus" / d.subsystem / "devices";
    fs::create_directories(links);
    fs::create_symlink(fs::relative(dir, links), links / dir.filename());
  }
}

// Where the trees are written: in memory when the system has a tmpfs at
// /dev/shm (writing and removing the tree on a disk file system costs
// several times what the scan of it costs), else the temporary folder.
fs::path TreeParent() {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  if (fs::is_directory(shm, ec) && access(shm.c_str(), W_OK) == 0) return shm;
  return fs::temp_directory_path();
}

// A fresh folder for one input, removed when the input is done.
class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (TreeParent() / "zentrova-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempRoot() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int FuzzLinuxTree(const std::uint8_t* data, std::size_t size) {
  std::vector<TreeFile> files = DefaultFiles();
  ByteStream in(data, size);
  while (!in.empty()) {
    TreeFile& file = files[in.Byte() % files.size()];
    file.content = in.Text(4096);
  }
  TempRoot root;
  if (root.path().empty()) return 0;
  BuildTree(root.path(), files);

  platform::linux_backend::LinuxPlatform machine(root.path().string());
  ui::AppState state;
  ui::ScanDrives(state, machine);
  usb::WalkUsbDevices(state.usb, machine, state.core.diagnostics);
  return 0;
}

}  // namespace zentrova::fuzz
