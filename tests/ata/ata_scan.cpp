/*
 * Builds the harness declared in ata_scan.h. The constructor parses the machine text into a
 * SimMachine, lets the caller adjust the CoreState, and then runs the scan driver with the ATA
 * inspection and partition steps wired to that machine, so every result is already in core and ata
 * when a test reads it. AtaTrace reads the machine's command record afterwards, and Machine and
 * SataDrive build the JSON text that the constructor parses.
 */
#include "ata_scan.h"

#include "ata/ata_inspection.h"
#include "ata/partition.h"
#include "core/scan_driver.h"
#include "core/text.h"

namespace zentrova::ata::testing {

// setUp runs before the driver is built, so switches and the log file chosen there are in force
// for the whole scan.
AtaScan::AtaScan(const std::string& machineText, const std::function<void(core::CoreState&)>& setUp)
    : machine(platform::sim::SimMachine::FromText(machineText, "test.json")) {
  if (setUp) setUp(core);
  core::ScanSteps steps;
  // The lambdas capture this; they stay valid because ScanDrives runs to the end inside the
  // constructor.
  steps.inspectAta = [this](core::DriveScan& d) { InspectAtaDisk(core, ata, *machine, d); };
  steps.inspectPartition = [this](core::DriveScan& d) {
    InspectPartition(core, *machine, d.volumeHandle, d.letter, d.physicalDrive);
  };
  core::ScanDriver(core, *machine, steps).ScanDrives();
}

std::vector<std::string> AtaScan::AtaTrace() const {
  std::vector<std::string> trace;
  for (const auto& c : machine->Commands()) {
    // Only ATA requests are kept; each becomes task file, direction and transfer size, with "
    // fail" added when the request did not succeed.
    if (c.kind != platform::sim::CommandRecord::Kind::kAta) continue;
    trace.push_back(core::SpacedHex(c.taskFile) + " " +
                    std::string(platform::DirectionText(c.direction)) + " " +
                    std::to_string(c.transfer) + (c.ok ? "" : " fail"));
  }
  return trace;
}

std::string Machine(const std::string& drives, const std::string& devices,
                    const std::string& extra) {
  return R"({ "format": "zentrova-machine/1", "clock": "2012-09-20 15:56:02", "drives": [)" +
         drives + R"(], "devices": {)" + devices + "}" + (extra.empty() ? "" : ", " + extra) + "}";
}

std::string SataDrive(char letter, int number, const std::string& device,
                      const std::string& extra) {
  return core::Format(R"({ "root": "%c:\\", "descriptor": { "busType": 11 },
      "deviceNumber": { "deviceType": 7, "deviceNumber": %d }, "device": "%s")",
                      letter, number, device.c_str()) +
         (extra.empty() ? "" : ", " + extra) + " }";
}

}  // namespace zentrova::ata::testing
