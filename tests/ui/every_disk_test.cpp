// The disks of an ordinary machine besides flash disks: a SATA system SSD,
// a second SSD of the same model without a serial number, a USB flash
// disk, an eSATA hard disk with two letters, a SATA DVD writer and an NVMe
// drive. Safe removal, the reports of each and what a refresh keeps.

#include <gtest/gtest.h>

#include "core/text.h"
#include "dialog_harness.h"
#include "ui/commands.h"
#include "ui/view.h"

namespace zentrova::ui {
namespace {

using core::FormatLabel;

constexpr char kPciController[] = "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA";
constexpr char kFlashUsbDevice[] = "USB\\VID_090C&PID_1000\\AA00000000000489";
constexpr char kEsataDisk[] = "IDE\\DISKWDC\\5&1&0&3.0.0";

std::string Machine() {
  return R"({
  "clock": "2012-09-20 15:56:02",
  "drives": [
    { "root": "C:\\", "dosDevice": "\\Device\\HarddiskVolume1", "descriptor": { "busType": 11, "product": "FAST SSD" }, "device": "ssd",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 0 }, "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 60011642880,
      "geometry": { "cylinders": 7296, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576, "bootIndicator": 1 } },
    { "root": "D:\\", "dosDevice": "\\Device\\HarddiskVolume2", "descriptor": { "busType": 11, "product": "FAST SSD" }, "device": "ssd",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 30005821440,
      "geometry": { "cylinders": 3648, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 32256 } },
    { "root": "E:\\", "dosDevice": "\\Device\\HarddiskVolume3", "driveType": 2, "device": "flash",
      "descriptor": { "busType": 7, "vendor": "Generic ", "product": "Flash Disk      ", "revision": "8.07" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 2 }, "characteristics": 1, "fileSystem": "FAT32",
      "totalBytes": 8002732032 },
    { "root": "F:\\", "dosDevice": "\\Device\\HarddiskVolume4", "descriptor": { "busType": 11, "product": "WDC WD10EZEX" }, "device": "hdd",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 3 }, "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 500106813440,
      "geometry": { "cylinders": 121601, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576 } },
    { "root": "G:\\", "dosDevice": "\\Device\\HarddiskVolume5", "driveType": 5, "descriptor": { "busType": 11, "product": "DVD RW DRIVE" }, "device": "dvd",
      "deviceNumber": { "deviceType": 2, "deviceNumber": 0 }, "fileSystem": "CDFS", "totalBytes": 0 },
    { "root": "H:\\", "dosDevice": "\\Device\\HarddiskVolume6", "descriptor": { "busType": 11, "product": "WDC WD10EZEX" }, "device": "hdd",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 3 }, "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 400000000000,
      "geometry": { "cylinders": 121601, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 100000000512 } },
    { "root": "N:\\", "dosDevice": "\\Device\\HarddiskVolume7", "descriptor": { "busType": 17, "vendor": "ACME", "product": "NVMe SSD 512GB", "revision": "1.0" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 4 }, "characteristics": 0, "fileSystem": "NTFS", "totalBytes": 511101108224,
      "geometry": { "cylinders": 62135, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576 } }
  ],
  "interfaces": [
    { "class": "disk", "path": "\\\\?\\ide#ssd0", "deviceNumber": { "deviceType": 7, "deviceNumber": 0 },
      "instanceId": "IDE\\DISKSSD\\5&1&0&0.0.0",
      "properties": { "class": "DiskDrive", "friendlyName": "FAST SSD ATA Device", "removalPolicy": 1 },
      "parents": [ "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA" ] },
    { "class": "disk", "path": "\\\\?\\ide#ssd1", "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
      "instanceId": "IDE\\DISKSSD\\5&1&0&1.0.0",
      "properties": { "class": "DiskDrive", "friendlyName": "FAST SSD ATA Device", "removalPolicy": 1 },
      "parents": [ "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA" ] },
    { "class": "disk", "path": "\\\\?\\usbstor#flash", "deviceNumber": { "deviceType": 7, "deviceNumber": 2 },
      "instanceId": "USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\AA00000000000489&0",
      "properties": { "class": "DiskDrive", "friendlyName": "Generic Flash Disk USB Device", "removalPolicy": 3 },
      "parents": [ "USB\\VID_090C&PID_1000\\AA00000000000489", "USB\\ROOT_HUB20\\4&2A3B4C5D&0" ] },
    { "class": "disk", "path": "\\\\?\\ide#hdd", "deviceNumber": { "deviceType": 7, "deviceNumber": 3 },
      "instanceId": "IDE\\DISKWDC\\5&1&0&3.0.0",
      "properties": { "class": "DiskDrive", "friendlyName": "WDC WD10EZEX ATA Device", "removalPolicy": 3 },
      "parents": [ "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA" ] },
    { "class": "cdrom", "path": "\\\\?\\ide#cdrom", "deviceNumber": { "deviceType": 2, "deviceNumber": 0 },
      "instanceId": "IDE\\CDROMDVD\\5&1&0&4.0.0",
      "properties": { "class": "CDROM", "friendlyName": "DVD RW DRIVE ATA Device", "removalPolicy": 1 },
      "parents": [ "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA" ] },
    { "class": "disk", "path": "\\\\?\\scsi#nvme", "deviceNumber": { "deviceType": 7, "deviceNumber": 4 },
      "instanceId": "SCSI\\DISK&VEN_NVME&PROD_ACME\\5&2&0&000000",
      "properties": { "class": "DiskDrive", "friendlyName": "ACME NVMe SSD 512GB", "removalPolicy": 1 },
      "parents": [ "PCI\\VEN_144D&DEV_A808&CC_0108\\4&1&0&00E8" ] }
  ],
  "physicalDrives": {
    "0": { "geometry": { "cylinders": 7296, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } },
    "3": { "geometry": { "cylinders": 121601, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } }
  },
  "devices": {
    "ssd": { "ata": [
      { "taskFile": "00 00 00 00 00 A0 EC", "data": { "size": 512,
        "words": { "76": "0x010E", "82": "0x0001", "169": "0x0001", "217": "0x0001" },
        "ataString": { "23-26": "FW1", "27-46": "FAST SSD" } } },
      { "taskFile": "D0 01 01 4F C2 B0 B0", "data": { "size": 512, "at": { "139": "1E 00" } } } ] },
    "hdd": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "data": { "size": 512,
      "words": { "76": "0x010E", "82": "0x0001", "83": "0x0400", "217": "0x1C20" },
      "ataString": { "10-19": "     WD-WCC4E1234567", "23-26": "01.01A01", "27-46": "WDC WD10EZEX-00BN5A0" } } } ] },
    "dvd": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "data": { "size": 512,
      "words": { "76": "0x0006", "217": "0x0000" }, "ataString": { "23-26": "1.00", "27-46": "DVD RW DRIVE" } } } ] },
    "flash": { "scsiDefault": "fail" }
  }
})";
}

// Safe removal is offered, and an eject sent, only for a disk that can
// leave the machine, and only to that disk's own device or its own USB
// device: never to the SATA or NVMe controller above a fixed disk.
TEST(EveryDiskTest, SafeRemovalOnlyForDisksThatLeaveAndOnlyToTheirOwnDevice) {
  struct Case {
    char letter;
    const char* target;  // nullptr: not offered, nothing sent
  };
  const Case cases[] = {{'C', nullptr},    {'D', nullptr}, {'E', kFlashUsbDevice},
                        {'F', kEsataDisk}, {'G', nullptr}, {'N', nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    DialogHarness h(Machine());
    h.GoOffline();
    h.Start();
    h.Select(c.letter);
    const LabelRecord label = h.screen.screen().labels.at(kRemoveLabel);
    EXPECT_EQ(label.visible, c.target != nullptr);
    EXPECT_EQ(label.text, c.target ? "Safely Remove(" + std::string(1, c.letter) + ":)" : "");
    h.dialog->ClickLabel(kRemoveLabel);
    h.Wait();
    const std::vector<std::string> sent = h.machine->EjectRequests();
    const StepEffects effects = h.screen.TakeEffects();
    if (c.target) {
      EXPECT_EQ(sent, std::vector<std::string>{c.target});
      EXPECT_EQ(effects.ejected, std::vector<char>{c.letter});
    } else {
      EXPECT_TRUE(sent.empty()) << sent.front();
      EXPECT_TRUE(effects.ejected.empty());
    }
  }
}

// A hard disk shows the disk layout with its identity, features and
// partition, but no SSD health or controller lines, and asks the service
// nothing about SSDs; its second letter gets the same identity.
TEST(EveryDiskTest, HardDiskReportWithoutSsdLines) {
  DialogHarness h(Machine());
  h.Serve({.ssd = "never#asked"});
  h.Start();  // reports the SSD on C: first
  const std::size_t ssdQueries = h.Sent(RequestKind::kSsdQuery).size();
  const std::size_t ssdReports = h.Sent(RequestKind::kSsdReport).size();
  for (char letter : {'F', 'H'}) {
    h.Select(letter);
    const std::string pane = h.Pane();
    SCOPED_TRACE(pane);
    EXPECT_NE(
        pane.find(FormatLabel("Device SN") + "WD-WCC4E1234567\r\n" + FormatLabel("Firmware") +
                  "01.01A01\r\n\r\n" + FormatLabel("Device model") + "WDC WD10EZEX-00BN5A0\r\n"),
        std::string::npos);
    EXPECT_NE(pane.find(FormatLabel("Features") + "S.M.A.R.T, 48bit LBA, NCQ\r\n"),
              std::string::npos);
    EXPECT_NE(pane.find(FormatLabel("Partition type") + core::PadRight("NTFS", 15)),
              std::string::npos);
    for (const char* absent : {"Temperature", "Power On", "Controller ", "/ssd/", "Get fail"}) {
      EXPECT_EQ(pane.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(pane.find("Aligned\r\n\r\n" + FormatLabel("OS Version")), std::string::npos);
  }
  // The letters of one disk share its alignment.
  EXPECT_NE(h.Pane().find(FormatLabel("Aligned state") + "1024 KB, Have been Aligned"),
            std::string::npos)
      << h.Pane();
  EXPECT_EQ(h.Sent(RequestKind::kSsdQuery).size(), ssdQueries);
  EXPECT_EQ(h.Sent(RequestKind::kSsdReport).size(), ssdReports);
}

// A force refresh finds every disk as the first scan did: the DVD writer
// (CD-ROM 0) does not stand for disk 0, and a disk inspected before is
// inspected again instead of keeping only its letter.
TEST(EveryDiskTest, RefreshKeepsWhatEveryDiskTold) {
  DialogHarness h(Machine());
  h.GoOffline();
  h.Start();
  const auto rows = [&] {
    std::vector<core::Row> out;
    for (char letter : {'C', 'D', 'F', 'H', 'N'}) out.push_back(h.Row(letter));
    return out;
  };
  const std::vector<core::Row> before = rows();
  const std::vector<std::string> list = h.screen.screen().list;
  h.dialog->ClickLabel(kListCaption);
  h.Wait();
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(h.screen.screen().list, list);
  EXPECT_EQ(h.Row('C')[core::FriendlyName], "FAST SSD");
  EXPECT_EQ(h.Row('F')[core::FriendlyName], "WDC WD10EZEX-00BN5A0");
  h.Select('C');
  EXPECT_EQ(h.Pane().find("Get fail"), std::string::npos) << h.Pane();
  EXPECT_NE(h.Pane().find(FormatLabel("Device model") + "FAST SSD\r\n"), std::string::npos);
}

// Two SSDs of one model without serial numbers stay two disks: each keeps
// its own capacity and alignment. The two letters of the hard disk (one
// serial number) are still added up.
TEST(EveryDiskTest, DisksWithoutSerialNumbersStayApart) {
  DialogHarness h(Machine());
  h.GoOffline();
  h.Start();
  EXPECT_EQ(h.Row('C')[core::CapacityMb], "57232");
  EXPECT_EQ(h.Row('D')[core::CapacityMb], "28616");
  EXPECT_EQ(h.Row('C')[core::PartitionOffset], "1024 KB");
  EXPECT_EQ(h.Row('D')[core::PartitionOffset], "");
  EXPECT_EQ(h.Row('F')[core::CapacityMb], "858409");
}

// A drive on another bus says what it is instead of asking for a flash
// disk to be plugged in again.
TEST(EveryDiskTest, DriveOnAnotherBusNamesItsBusModelAndPartition) {
  DialogHarness h(Machine());
  h.GoOffline();
  h.Start();
  h.Select('N');
  EXPECT_EQ(h.Pane(), FormatLabel("Logical drive") + core::PadRight("N:\\", 15) +
                          "Capacity:  476.0G\r\n" + FormatLabel("Bus") + "NVMe\r\n" +
                          FormatLabel("Device model") + "ACME NVMe SSD 512GB\r\n" +
                          FormatLabel("Device version") + "1.0\r\n\r\n" +
                          FormatLabel("Partition type") + core::PadRight("NTFS", 15) +
                          FormatLabel("Device active") + "no\r\n" + FormatLabel("Aligned state") +
                          "1024 KB, Have been Aligned\r\n\r\n" + FormatLabel("OS Version") +
                          h.state.ui.windowsVersion);
  // A partition the scan could not read is not reported as misaligned.
  h.Row('N')[core::BootFlag].clear();
  h.Row('N')[core::PartitionOffset].clear();
  h.Select('N');
  EXPECT_EQ(h.Pane().find("Aligned state"), std::string::npos) << h.Pane();
  EXPECT_NE(h.Pane().find("1.0\r\n\r\n" + FormatLabel("OS Version")), std::string::npos);
}

// A first-column value as wide as its column keeps a blank before the
// second column, and the version notice starts a line of its own.
TEST(EveryDiskTest, LongValuesAndTheVersionNoticeKeepTheLayout) {
  DialogHarness h(Machine());
  h.GoOffline();
  h.Start();
  h.state.ui.windowsVersion = "Windows 7 Professional Service Pack 1";
  h.state.net.versionNotice = "A new version 1.6.0 is out";
  h.Row('C')[core::PowerCycles] = "2147483647 times";
  h.Row('C')[core::PowerOnHours] = "10000 Hours";
  h.Select('C');
  const std::string pane = h.Pane();
  EXPECT_NE(pane.find("2147483647 times Power On:  10000 Hours"), std::string::npos) << pane;
  EXPECT_TRUE(pane.ends_with("Service Pack 1\r\nA new version 1.6.0 is out")) << pane;
  h.Select('N');
  EXPECT_TRUE(h.Pane().ends_with("Service Pack 1\r\nA new version 1.6.0 is out")) << h.Pane();

  struct Case {
    const char* value;
    const char* column;
  };
  const Case cases[] = {{"NTFS", "NTFS           "},
                        {"12345678901234", "12345678901234 "},
                        {"123456789012345", "123456789012345 "},
                        {"2147483647 times", "2147483647 times "}};
  for (const Case& c : cases) EXPECT_EQ(core::PadColumn(c.value, 15), c.column);
}

}  // namespace
}  // namespace zentrova::ui
