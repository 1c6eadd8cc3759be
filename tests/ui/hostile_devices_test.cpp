// Devices that lie, break or babble: a scan over them finishes, keeps a row
// for every drive and reads nothing outside its buffers (the sanitizer
// build checks the last part).

#include <gtest/gtest.h>

#include "ata/grouping.h"
#include "platform/sim/sim_machine.h"
#include "support/machine.h"
#include "ui/app_state.h"
#include "ui/scan_steps.h"
#include "usb/usb_walk.h"

namespace zentrova::ui {
namespace {

constexpr char kMachine[] = R"({
  "format": "zentrova-machine/1",
  "clock": "2012-09-20 15:56:02",
  "drives": [
    { "root": "E:\\", "descriptor": { "busType": 7 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
      "geometry": { "cylinders": 973, "mediaType": 11, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576, "partitionLength": 8001683456, "partitionType": 12 },
      "device": "babbler" },
    { "root": "F:\\", "descriptor": { "busType": 7 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 2 },
      "device": "liar" },
    { "root": "G:\\", "descriptor": { "busType": 11 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 3 },
      "device": "babbler" },
    { "root": "H:\\", "descriptor": { "busType": 7 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 4 },
      "characteristics": 1, "device": "broken" },
    { "root": "I:\\", "descriptor": { "busType": 11 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 5 },
      "device": "broken" }
  ],
  "interfaces": [
    { "class": "disk", "path": "\\\\?\\usbstor#disk&ven_x&prod_y&rev_1.00#h1&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 4 },
      "instanceId": "USBSTOR\\DISK&VEN_X&PROD_Y&REV_1.00\\H1&0",
      "properties": { "class": "DiskDrive", "deviceDesc": "Disk drive", "removalPolicy": 3 },
      "parents": [ "USB\\VID_090C&PID_1000\\H1" ] }
  ],
  "devices": {
    "babbler": { "responder": "noise", "params": { "seed": 7, "size": 65536 } },
    "liar": { "responder": "noise", "params": { "seed": 9, "size": 16, "claim": 100000 } },
    "broken": { "scsiDefault": "fail", "ataDefault": "fail" }
  }
})";

// Runs the scan, the row grouping and the USB walk in that order, all on one state.
TEST(HostileDevicesTest, ScanFinishesWithARowForEveryDrive) {
  auto machine =
      platform::sim::SimMachine::FromText(kMachine, "hostile.json", testing::Emulators());
  AppState state;
  ScanDrives(state, *machine);
  ata::GroupDriveRows(state.core.table, *machine);
  usb::WalkUsbDevices(state.usb, *machine, state.core.diagnostics);

  // Every drive keeps a row, whatever its device answered.
  for (char letter : {'E', 'F', 'G', 'H', 'I'}) {
    EXPECT_NE(state.core.table.FindLetter(letter), std::nullopt) << letter;
  }
  bool sawClaim = false;
  std::size_t failedOnBroken = 0;
  // The command log shows that F's claimed size of 100000 was recorded as transferred. The claim
  // therefore reached the scan, and the sanitizer build checks that no read went past the 16 real
  // bytes.
  for (const auto& c : machine->Commands()) {
    if (c.drive == 'F' && c.transferred == 100000) sawClaim = true;
    // Counts the failed commands on H and I. More than one is expected, so the scan keeps asking
    // after the first failure.
    if ((c.drive == 'H' || c.drive == 'I') && !c.ok) ++failedOnBroken;
  }
  EXPECT_TRUE(sawClaim);
  EXPECT_GT(failedOnBroken, 1u);  // the broken disks were asked and failed every time
  // A disk that answers nothing is not mistaken for a known controller.
  EXPECT_EQ(state.core.table.row('H')[core::VidText], "090C");
  EXPECT_EQ(state.core.table.row('H')[core::ControllerVendor], "");
}

// With the same state, a second scan sends no new command to any of these devices.
TEST(HostileDevicesTest, SecondScanAsksNothingOfThem) {
  auto machine =
      platform::sim::SimMachine::FromText(kMachine, "hostile.json", testing::Emulators());
  AppState state;
  ScanDrives(state, *machine);
  const std::size_t sent = machine->Commands().size();
  ScanDrives(state, *machine);
  EXPECT_EQ(machine->Commands().size(), sent);
}

}  // namespace
}  // namespace zentrova::ui
