// The scan driver: which drives get a row, which steps run for which bus,
// the already-scanned test, the device facts of each row and the debug
// lines.

#include "core/scan_driver.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_machine.h"
#include "support/memory_files.h"

namespace zentrova::core {
namespace {

// C: SATA disk 0, D: second letter of SATA disk 0, E: USB, F: SCSI bus,
// G: refuses the query handle, H: descriptor query fails, I: USB CD-ROM.
constexpr char kMachine[] = R"({
  "format": "zentrova-machine/1",
  "clock": "2012-09-20 15:56:02",
  "drives": [
    { "root": "C:\\", "descriptor": { "busType": 11 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 0 } },
    { "root": "D:\\", "descriptor": { "busType": 11 }, "deviceNumber": { "deviceType": 7, "deviceNumber": 0 } },
    { "root": "E:\\", "descriptor": { "busType": 7, "vendor": "  Generic ", "product": "Flash Disk      ", "revision": "8.07" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 } },
    { "root": "F:\\", "descriptor": { "busType": 1, "vendor": "RAID" } },
    { "root": "G:\\", "openQuery": false },
    { "root": "H:\\" },
    { "root": "I:\\", "driveType": 5, "descriptor": { "busType": 7 }, "fileSystem": "CDFS",
      "deviceNumber": { "deviceType": 2, "deviceNumber": 3 } }
  ]
})";

struct Recorder {
  std::vector<std::string> calls;
  ScanSteps steps;
  CoreState* state = nullptr;

  explicit Recorder(CoreState& s) : state(&s) {
    steps.associateUsb = [this](DriveScan& d) {
      calls.push_back(std::string("associate ") + d.letter);
      if (d.letter == 'I') state->table.current()[DeviceClass] = "CDROM";
    };
    steps.inspectAta = [this](DriveScan& d) { calls.push_back(std::string("ata ") + d.letter); };
    steps.inspectPartition = [this](DriveScan& d) {
      calls.push_back(std::string("partition ") + d.letter);
    };
    steps.runControllerProbes = [this](DriveScan& d) {
      calls.push_back(std::string("probes ") + d.letter);
      state->found = true;
    };
  }
};

TEST(ScanDriverTest, EachBusGetsItsSteps) {
  auto machine = platform::sim::SimMachine::FromText(kMachine, "scan.json");
  CoreState state;
  Recorder recorder(state);
  ScanDriver(state, *machine, recorder.steps).ScanDrives();

  // Every letter of a disk is inspected, the second letter of disk 0 too;
  // a drive on another bus without a device number is no disk: it gets
  // field 0 and its descriptor's texts are not read.
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"ata C", "partition C", "ata D", "partition D", "associate E",
                                      "partition E", "probes E", "associate I", "partition I",
                                      "probes I"}));
  for (char letter : {'C', 'D', 'F'}) {
    const Row& row = state.table.row(DriveTable::IndexOf(letter));
    EXPECT_EQ(row[DriveLetter], std::string(1, letter));
    for (std::size_t f = 1; f < kFieldCount; ++f) EXPECT_EQ(row[f], "") << letter << " field " << f;
  }
  const Row& usb = state.table.row(DriveTable::IndexOf('E'));
  EXPECT_EQ(usb[VendorString], "Generic");
  EXPECT_EQ(usb[ProductString], "Flash Disk");
  EXPECT_EQ(usb[RevisionString], "8.07");
  EXPECT_EQ(state.table.row(DriveTable::IndexOf('I'))[FileSystem], "CDFS");
  EXPECT_EQ(state.table.FindLetter('G'), std::nullopt);  // query handle refused
  EXPECT_EQ(state.table.FindLetter('H'), std::nullopt);  // no descriptor
  EXPECT_FALSE(state.found);                             // cleared after every drive
  EXPECT_EQ(state.table.currentIndex(), DriveTable::IndexOf('I'));
  // The device facts tell the DVD drive (CD-ROM 3) from disk 3.
  const RowDevice& cdrom = state.table.device(DriveTable::IndexOf('I'));
  EXPECT_TRUE(cdrom.known);
  EXPECT_EQ(cdrom.key, (DeviceKey{2, 3}));
  EXPECT_EQ(cdrom.busType, 7u);
  EXPECT_EQ(state.table.device(DriveTable::IndexOf('F')).busType, 1u);
  EXPECT_FALSE(state.table.device(DriveTable::IndexOf('G')).known);
}

TEST(ScanDriverTest, SecondScanOfAnUnchangedMachineDoesNothing) {
  auto machine = platform::sim::SimMachine::FromText(kMachine, "scan.json");
  CoreState state;
  Recorder recorder(state);
  ScanDriver(state, *machine, recorder.steps).ScanDrives();
  recorder.calls.clear();
  state.table.row(DriveTable::IndexOf('E'))[FlashId] = "kept";
  ScanDriver(state, *machine, recorder.steps).ScanDrives();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(state.table.row(DriveTable::IndexOf('E'))[FlashId], "kept");
}

TEST(ScanDriverTest, DebugSwitchWritesTheScanLines) {
  testing::MemoryFiles files;
  auto machine = platform::sim::SimMachine::FromText(R"({
    "format": "zentrova-machine/1",
    "drives": [ { "root": "E:\\", "descriptor": { "busType": 7, "vendor": "Generic", "product": "Flash Disk", "revision": "8.07" } } ]
  })",
                                                     "scan.json");
  CoreState state;
  state.logFile = LogFile(files);
  state.switches.debug = true;
  ScanSteps none;
  ScanDriver(state, *machine, none).ScanDrives();
  ScanDriver(state, *machine, none).ScanDrives();
  const std::string dashes(38, '-');
  // Each write stores LF as CR LF and adds one line break.
  const std::string expected = "\r\r\nGetUsbDisks:\r\r\n\r\n" + dashes + " E:\r\r\n\r\n" +
                               "USB Devices for E:\r\r\n\r\r\nUSB(Vendor:Generic,Product:Flash "
                               "Disk,ProductRevision:8.07) for E:\r\r\n\r\n" +
                               "\r\r\nGetUsbDisks:\r\r\n\r\n" + dashes + " E:\r\r\n\r\n" +
                               "E\x3A\x20\xD2\xD1\xB4\xE6\xD4\xDA\x2C\xCC\xF8\xB9\xFD\xBC\xEC\xB2"
                               "\xE2\x2E\x0D\x0D\x0A\x0D\x0A";
  EXPECT_EQ(files.Content("Zentrova.dat"), expected);
}

TEST(ScanDriverTest, NoSwitchesNoLogFile) {
  testing::MemoryFiles files;
  auto machine = platform::sim::SimMachine::FromText(kMachine, "scan.json");
  CoreState state;
  state.logFile = LogFile(files);
  Recorder recorder(state);
  ScanDriver(state, *machine, recorder.steps).ScanDrives();
  EXPECT_FALSE(files.Exists("Zentrova.dat"));
}

TEST(ScanDriverTest, ProgressNamesEachDriveWhileItsStepsRunAndEndsWithTheScan) {
  auto machine = platform::sim::SimMachine::FromText(kMachine, "scan.json");
  CoreState state;
  Recorder recorder(state);
  std::vector<char> inspected;
  recorder.steps.inspectPartition = [&state, &inspected](DriveScan&) {
    const ProgressSnapshot now = state.progress.Snapshot(ScanClock::now());
    if (now.scanning) inspected.push_back(now.letter);
  };
  ScanDriver(state, *machine, recorder.steps).ScanDrives();
  EXPECT_EQ(inspected, (std::vector<char>{'C', 'D', 'E', 'I'}));
  EXPECT_FALSE(state.progress.Snapshot(ScanClock::now()).scanning);
}

// The user closed the dialog while C:'s inspection ran: its later commands
// are refused and no further drive is inspected.
TEST(ScanDriverTest, AbandonedScanSendsNoFurtherCommandAndStopsAtTheNextDrive) {
  auto machine = platform::sim::SimMachine::FromText(kMachine, "scan.json");
  CoreState state;
  Recorder recorder(state);
  recorder.steps.inspectAta = [&state, &recorder](DriveScan& d) {
    recorder.calls.push_back(std::string("ata ") + d.letter);
    d.transport.scsi().SetUp();
    d.transport.SendScsi();
    state.abandoned = true;
    EXPECT_FALSE(d.transport.SendScsi());
    EXPECT_FALSE(d.transport.SendAta());
  };
  ScanDriver(state, *machine, recorder.steps).ScanDrives();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"ata C", "partition C"}));
  EXPECT_EQ(machine->Commands().size(), 1u);
  EXPECT_FALSE(state.progress.Snapshot(ScanClock::now()).scanning);
}

}  // namespace
}  // namespace zentrova::core
