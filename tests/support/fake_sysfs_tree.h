#pragma once
// Writes a device tree below a scratch root in the layout of sysfs and the
// udev database, for the Linux backend to read as it reads a captured tree.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace zentrova::testing {

struct FakeDevice {
  std::string syspath;                            // "/sys/devices/..."
  std::string subsystem;                          // "block", "usb", "pci", "scsi"
  std::map<std::string, std::string> uevent;      // DEVTYPE, DEVNAME, MAJOR, MINOR
  std::map<std::string, std::string> attributes;  // text attributes, without line feed
};

class FakeTree {
 public:
  const std::string& root() const { return root_; }

  // The device directory with uevent, subsystem link and attributes, and
  // its link in class/ (block) or bus/<subsystem>/devices.
  void Add(const FakeDevice& device);
  void Binary(const std::string& syspath, const std::string& name,
              const std::vector<std::uint8_t>& bytes);
  void Udev(const std::string& id, const std::map<std::string, std::string>& properties);
  void File(const std::string& path, const std::string& content);
  void Remove(const std::string& syspath);

 private:
  ScratchDir dir_;
  std::string root_ = dir_.path().string();
};

// Layouts of real machines.
inline constexpr const char* kXhci = "/sys/devices/pci0000:00/0000:00:14.0";
inline constexpr const char* kAhci = "/sys/devices/pci0000:00/0000:00:1f.2";
inline constexpr const char* kFlashUsb = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3";
inline constexpr const char* kFlashDisk =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3/1-2.3:1.0/host6/target6:0:0/6:0:0:0/"
    "block/sdb";
inline constexpr const char* kReaderDisk =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/host7/target7:0:0/7:0:0:0/block/sdc";
inline constexpr const char* kSsdDisk =
    "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
inline constexpr const char* kOptical =
    "/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0";

// xHCI root hub, a 4-port hub on its port 2 with a USB flash disk (SMI
// 090c:1000, FAT32 partition mounted) on hub port 3, and a card reader
// without a medium (0bda:0158) on root port 4.
void AddUsbFlashBehindHub(FakeTree& tree);
void AddCardReaderWithoutMedium(FakeTree& tree);
// A second stick of the same make and serial number as that flash disk, on
// hub port 4 (cheap sticks often share one); after AddUsbFlashBehindHub.
void AddTwinOfUsbFlash(FakeTree& tree);
inline constexpr const char* kTwinFlashUsb = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.4";
// AHCI controller (8086:3a22) with a SATA SSD of two partitions on port 1
// and an optical drive on port 2.
void AddSataSsdOnAhci(FakeTree& tree);
void AddOpticalDrive(FakeTree& tree);
void AddLoopDevice(FakeTree& tree);

// The USB device descriptor followed by one configuration (one interface,
// two bulk endpoints).
std::vector<std::uint8_t> UsbDescriptors(std::uint16_t bcdUsb, std::uint8_t deviceClass,
                                         std::uint16_t vid, std::uint16_t pid,
                                         std::uint16_t bcdDevice, std::uint8_t maxPower,
                                         bool strings);

}  // namespace zentrova::testing
