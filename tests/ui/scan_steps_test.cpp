// The whole scan with every step wired: a USB flash disk, a SATA hard disk
// with two letters and a SATA solid-state disk, every field of their rows.

#include "ui/scan_steps.h"

#include <gtest/gtest.h>

#include <map>

#include "ata/grouping.h"
#include "support/machine.h"
#include "usb/usb_walk.h"

namespace zentrova::ui {
namespace {

constexpr char kMachine[] = R"({
  "clock": "2012-09-20 15:56:02",
  "drives": [
    { "root": "D:\\", "descriptor": { "busType": 11 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 0 },
      "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 1048576000, "device": "hdd",
      "geometry": { "cylinders": 121601, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576 } },
    { "root": "E:\\", "driveType": 2, "descriptor": { "busType": 7, "vendor": "Generic ", "product": "Flash Disk      ", "revision": "8.07" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "characteristics": 1, "fileSystem": "FAT32",
      "totalBytes": 8002732032,
      "geometry": { "cylinders": 973, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 32256, "bootIndicator": 1 } },
    { "root": "G:\\", "descriptor": { "busType": 11 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 0 },
      "characteristics": 0, "fileSystem": "NTFS", "device": "hdd" },
    { "root": "I:\\", "descriptor": { "busType": 3 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 2 },
      "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 120032591872, "device": "ssd",
      "geometry": { "cylinders": 14593, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576 } }
  ],
  "physicalDrives": {
    "1": { "geometry": { "cylinders": 973, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } },
    "2": { "geometry": { "cylinders": 14593, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } }
  },
  "interfaces": [
    { "class": "disk", "path": "\\\\?\\ide#hdd", "deviceNumber": { "deviceType": 7, "deviceNumber": 0 },
      "instanceId": "IDE\\DISKWDC\\5&1&0&0.0.0",
      "properties": { "class": "DiskDrive", "friendlyName": "WDC WD10EZEX ATA Device", "deviceDesc": "Disk drive", "removalPolicy": 1 },
      "parents": [ "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA" ] },
    { "class": "disk", "path": "\\\\?\\usbstor#flash", "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
      "instanceId": "USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\AA00000000000489&0",
      "properties": { "class": "DiskDrive", "friendlyName": "Generic Flash Disk USB Device", "deviceDesc": "Disk drive", "removalPolicy": 3 },
      "parents": [ "USB\\VID_090C&PID_1000\\AA00000000000489", "USB\\ROOT_HUB20\\4&2A3B4C5D&0" ] },
    { "class": "disk", "path": "\\\\?\\ide#ssd", "deviceNumber": { "deviceType": 7, "deviceNumber": 2 },
      "instanceId": "IDE\\DISKSSD\\5&1&0&1.0.0",
      "properties": { "class": "DiskDrive", "friendlyName": "SSD ATA Device", "deviceDesc": "Disk drive", "removalPolicy": 1 },
      "parents": [ "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA" ] }
  ],
  "usb": { "hostControllers": [ { "number": 0, "driverKeyName": true, "rootHub": { "name": "ROOT", "ports": [
    { "device": { "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x090C", "idProduct": "0x1000", "bcdDevice": "0x1100",
                                  "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 3 },
                  "languages": [ "0x0409" ], "strings": { "1": "SMI Corporation", "2": "USB DISK", "3": "AA00000000000489" },
                  "configuration": { "iConfiguration": 0, "bMaxPower": 100 } } } ] } } ] },
  "devices": {
    "hdd": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "data": { "size": 512,
      "words": { "76": "0x0106", "82": "0x0001", "83": "0x0400", "217": "0x1C20" } } } ] },
    "ssd": { "ata": [
      { "taskFile": "00 00 00 00 00 A0 EC", "data": { "size": 512,
        "words": { "76": "0x0002", "82": "0x0001", "169": "0x0001", "217": "0x0001" },
        "ataString": { "10-19": "SN0001", "23-26": "FW1", "27-46": "FAST SSD" } } },
      { "taskFile": "D0 01 01 4F C2 B0 B0", "data": { "size": 512, "at": { "155": "1E 00" } } },
      { "taskFile": "FC 01 00 00 00 00 FF", "ok": true },
      { "taskFile": "FD 01 00 00 00 00 FF", "data": "56 61 6E 47" } ] }
  }
})";

using Fields = std::map<std::size_t, std::string>;

// Every field from 0 to kFieldCount - 1 is checked. A field missing from the map must be empty, so
// a value the scan fills where none is expected fails, with the field index in the message.
void ExpectRow(const core::Row& row, const Fields& expected) {
  for (std::size_t f = 0; f < core::kFieldCount; ++f) {
    const auto it = expected.find(f);
    EXPECT_EQ(row[f], it == expected.end() ? "" : it->second) << "field " << f;
  }
}

TEST(ScanSteps, EveryFieldOfAFlashDiskAHardDiskAndASolidStateDisk) {
  auto machine = testing::MachineFromText(kMachine);
  AppState state;
  // The steps run in scan order on one state: the drive scan, then grouping rows by disk, then the
  // USB walk, which returns one text per device.
  ScanDrives(state, *machine);
  ata::GroupDriveRows(state.core.table, *machine);
  const auto devices = usb::WalkUsbDevices(state.usb, *machine, state.core.diagnostics);

  // Both letters of the hard disk are identified (its IDENTIFY answer has
  // no texts) and partitioned; they share the disk's alignment and add up
  // its volumes.
  const Fields hdd{{1, "0000"},
                   {2, "0000"},
                   {16, "DiskDrive"},
                   {18, "1000"},
                   {36, "SATA 2"},
                   {40, "1024 KB"},
                   {44, "S.M.A.R.T, 48bit LBA, NCQ"},
                   {45, "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA"}};
  // Fields 15 and 18 are mebibytes: D's 1048576000 / 1048576 = 1000, G adds 0, so the disk total
  // in 18 is 1000. Field 40 is the partition offset in KB, 1048576 / 1024 = 1024. Word 76 = 0x0106
  // has the Gen 2 bit, giving SATA 2. Word 82 bit 0, word 83 bit 10 and word 76 bit 8 give
  // S.M.A.R.T, 48bit LBA and NCQ.
  Fields d = hdd;
  d.insert({{0, "D"}, {15, "1000"}, {41, "NTFS"}, {42, "no"}});
  ExpectRow(state.core.table.row('D'), d);
  Fields g = hdd;
  g.insert({{0, "G"}, {15, "0"}});  // no geometry: no partition figures of its own
  ExpectRow(state.core.table.row('G'), g);

  // E's vendor and product IDs appear in its USB parent's instance ID. Its vendor and product
  // texts lose their trailing spaces, and field 45 is the root hub, the last of its two parents.
  // Its offset of 32256 bytes leaves field 40 empty, and 8002732032 / 1048576 = 7632.
  ExpectRow(state.core.table.row('E'), {{0, "E"},
                                        {1, "090C"},
                                        {2, "1000"},
                                        {3, "AA00000000000489"},
                                        {4, "Flash Disk"},
                                        {5, "8.07"},
                                        {6, "Generic"},
                                        {7, "Generic Flash Disk USB Device"},
                                        {15, "7632"},
                                        {16, "DiskDrive"},
                                        {18, "7632"},
                                        {41, "FAT32"},
                                        {42, "OK"},
                                        {45, "USB\\ROOT_HUB20\\4&2A3B4C5D&0"}});

  // Model, serial and firmware come from IDENTIFY words 27-46, 10-19 and 23-26. The hard disk,
  // whose answer has no texts, leaves fields 3, 7 and 35 empty despite its friendly name. Word 76
  // = 0x0002 has only Gen 1, and word 169 bit 0 adds TRIM. Field 32 is bytes 155 and 156 of the
  // SMART data, 1E 00, read as 0x001E.
  ExpectRow(state.core.table.row('I'),
            {{0, "I"},
             {1, "0000"},
             {2, "0000"},
             {3, "SN0001"},
             {7, "FAST SSD"},
             {9, "Marvell"},
             {15, "114472"},
             {16, "DiskDrive"},
             {18, "114472"},
             {32, "001E"},  // SATA 1: the temperature stays four hex digits
             {35, "FW1"},
             {36, std::string("SATA \xA2\xF1", 7)},
             {40, "1024 KB"},
             {41, "NTFS"},
             {42, "no"},
             {44, "S.M.A.R.T, TRIM"},
             {45, "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA"}});

  // The USB device's values are joined by #: bcdUSB, vendor and product IDs in lower case,
  // bcdDevice, strings 1 to 3, then the power. A bMaxPower of 100 in the standard's 2 mA units
  // gives 200.
  EXPECT_EQ(devices, std::vector<std::string>{
                         "0200#090c#1000#1100#SMI Corporation#USB DISK#AA00000000000489#200#mA"});
  // sataDigit holds the plain digit 1, matching I's Gen 1, while I's field 36 holds SATA followed
  // by two bytes.
  EXPECT_EQ(state.ata.sataDigit, "1");
  EXPECT_TRUE(state.core.table.device('D').hardDisk);
  EXPECT_FALSE(state.core.table.device('I').hardDisk);
}

}  // namespace
}  // namespace zentrova::ui
