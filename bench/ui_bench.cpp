// CPU cost of the dialog logic: a full refresh of 24 USB drives whose
// devices answer nothing, one report composed offline, and the record
// matching of a refresh after 1000 walks of 20 devices.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/text.h"
#include "emulators/emulators.h"
#include "platform/sim/sim_machine.h"
#include "ui/app_state.h"
#include "ui/refresh.h"
#include "ui/report.h"
#include "ui/screen_record.h"
#include "ui/usb_matching.h"

namespace zentrova {
namespace {

// Twenty-four USB flash disks, C: to Z:, each with its interface and USB
// port so association, grouping and matching have real work to do.
std::string MuteUsbMachine() {
  // Three JSON lists are built in step, one element per drive, so element i of the drives,
  // interfaces and ports lists all describe the same device.
  std::string drives, interfaces, ports;
  for (int i = 0; i < 24; ++i) {
    const char letter = static_cast<char>('C' + i);
    // For drive i the serial and product ID both carry i, e.g. i = 5 gives serial SER0005 and PID
    // 1005, and i = 23 gives SER0023 and PID 1017.
    const std::string serial = core::Format("SER%04d", i);
    const std::string pid = core::Format("%04X", 0x1000 + i);
    // The comma operator adds a separator to all three lists before every element except the
    // first.
    if (i) drives += ",", interfaces += ",", ports += ",";
    drives += core::Format(
        R"({ "root": "%c:\\", "driveType": 2, "descriptor": { "busType": 7, "vendor": "Generic", "product": "Flash Disk", "revision": "1.00" },
            "deviceNumber": { "deviceType": 7, "deviceNumber": %d }, "characteristics": 1,
            "fileSystem": "FAT32", "totalBytes": 8002732032, "device": "mute" })",
        letter, i + 1);
    // The interface ties back to its drive through the same deviceNumber (i + 1), and to its USB
    // port through the parent instance ID, which repeats the PID and serial.
    interfaces += core::Format(
        R"({ "class": "disk", "path": "\\\\?\\usbstor#disk#%s", "deviceNumber": { "deviceType": 7, "deviceNumber": %d },
            "instanceId": "USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_1.00\\%s&0",
            "properties": { "class": "DiskDrive", "friendlyName": "Generic Flash Disk USB Device", "deviceDesc": "Disk drive", "removalPolicy": 3 },
            "parents": [ "USB\\VID_090C&PID_%s\\%s" ] })",
        serial.c_str(), i + 1, serial.c_str(), pid.c_str(), serial.c_str());
    // The port's idProduct and serial string equal those in the interface's parent ID, so
    // association has a port to pair with each disk.
    ports += core::Format(
        R"({ "device": { "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x090C", "idProduct": "0x%s", "bcdDevice": "0x1100", "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 3 },
            "languages": [ "0x0409" ], "strings": { "1": "Maker", "2": "USB DISK", "3": "%s" },
            "configuration": { "iConfiguration": 0, "bMaxPower": 100 } } })",
        pid.c_str(), serial.c_str());
  }
  // Every drive names the device "mute", whose SCSI commands all end in check-condition, so the
  // refresh probes but learns nothing from the devices.
  return R"({ "format": "zentrova-machine/1", "clock": "2012-09-20 15:56:02", "drives": [)" +
         drives + R"(], "interfaces": [)" + interfaces +
         R"(], "usb": { "hostControllers": [ { "number": 0, "rootHub": { "name": "ROOT", "ports": [)" +
         ports + R"(] } } ] }, "devices": { "mute": { "scsiDefault": "check-condition" } } })";
}

// No network: the latch is off, as with --offline.
class NoWeb final : public platform::Web {};

// Owns everything one refresh needs; services() hands out references into these members, so a
// Fixture must outlive every Services value taken from it.
struct Fixture {
  std::unique_ptr<platform::sim::SimMachine> machine;
  std::unique_ptr<ui::AppState> state = std::make_unique<ui::AppState>();
  NoWeb web;
  ui::ScreenRecord screen;
  explicit Fixture(const std::string& text)
      : machine(platform::sim::SimMachine::FromText(text, "bench.json")) {
    state->net.networkEnabled = false;
  }
  ui::Services services() { return {*state, *machine, web, screen}; }
};

// Building and destroying the fixture both happen with timing paused, so each iteration measures
// only the refresh over a freshly read machine.
void BM_FullRefresh24UsbDrives(benchmark::State& bm) {
  const std::string text = MuteUsbMachine();
  for (auto _ : bm) {
    bm.PauseTiming();
    auto fixture = std::make_unique<Fixture>(text);
    bm.ResumeTiming();
    ui::RefreshDeviceList(fixture->services(), "", "");
    bm.PauseTiming();
    fixture.reset();
    bm.ResumeTiming();
  }
}
BENCHMARK(BM_FullRefresh24UsbDrives)->Unit(benchmark::kMillisecond);

void BM_ReportOffline(benchmark::State& bm) {
  // The variable holds the path of the demo machine file, not its text; FromFile reads it with the
  // registered emulators answering its devices.
  const std::string text = std::string(ZENTROVA_SOURCE_DIR "/examples/demo-machine.json");
  platform::sim::ResponderRegistry responders;
  emulators::RegisterAll(responders);
  auto machine = platform::sim::SimMachine::FromFile(text, responders);
  ui::AppState state;
  state.net.networkEnabled = false;
  NoWeb web;
  ui::ScreenRecord screen;
  const ui::Services s{state, *machine, web, screen};
  // One refresh before the loop fills the table the report reads; the loop then times only
  // composing the report for drive E, over the same state each time.
  ui::RefreshDeviceList(s, "", "");
  for (auto _ : bm) ui::ShowDriveReport(s, "E", "");
}
BENCHMARK(BM_ReportOffline)->Unit(benchmark::kMicrosecond);

// Builds 20,000 records, 1000 copies of 20 devices whose PID and serial match the first 20 of the
// 24 drives, e.g. d = 3 gives "0200#090c#1003#1100#Maker#USB DISK#SER0003#200#mA", where 200 mA is
// bMaxPower 100 in the USB descriptor's 2 mA units.
void BM_MatchAfter1000Walks(benchmark::State& bm) {
  Fixture fixture(MuteUsbMachine());
  ui::RefreshDeviceList(fixture.services(), "", "");
  std::vector<std::string> records;
  for (int walk = 0; walk < 1000; ++walk) {
    for (int d = 0; d < 20; ++d) {
      records.push_back(
          core::Format("0200#090c#%04x#1100#Maker#USB DISK#SER%04d#200#mA", 0x1000 + d, d));
    }
  }
  // Only the matching is timed; the table from the single refresh above is reused by every
  // iteration.
  for (auto _ : bm) ui::MatchUsbRecords(fixture.state->core.table, records);
}
BENCHMARK(BM_MatchAfter1000Walks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentrova
