// The scan of USB disk bridges by the drive database: a SATA adapter that
// carries an NVMe bridge's ID gets no NVMe vendor command, and no disk
// bridge gets the flash-controller probes (their A1h commands are ATA
// PASS-THROUGH (12) with a hardware reset on a SAT bridge). The demo
// machine's SATA enclosure (X:) plays each bridge.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "ata/bridged_disk.h"
#include "platform/sat_cdb.h"
#include "support/machine.h"
#include "ui/scan_steps.h"

namespace zentrova::ui {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kEnclosure = 'X';

Json DemoMachine() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The demo machine with its SATA enclosure's bridge under another USB
// identity, in the device tree and in the USB tree.
Json WithEnclosureAs(const char* vid, const char* pid, const char* bcdDevice) {
  Json machine = DemoMachine();
  for (Json& itf : machine["interfaces"]) {
    std::string& parent = itf["parents"][0].get_ref<std::string&>();
    if (parent == "USB\\VID_152D&PID_0578\\20210726000A1") {
      parent = std::string("USB\\VID_") + vid + "&PID_" + pid + "\\20210726000A1";
    }
  }
  Json* device = nullptr;
  const auto find = [&device](auto& self, Json& hub) -> void {
    for (Json& port : hub["ports"]) {
      if (port.is_null()) continue;
      if (port.contains("hub")) self(self, port["hub"]);
      const Json::json_pointer serial("/device/strings/3");
      if (port.contains(serial) && port.at(serial) == "20210726000A1") device = &port["device"];
    }
  };
  for (Json& hc : machine["usb"]["hostControllers"]) find(find, hc["rootHub"]);
  EXPECT_NE(device, nullptr);
  if (device) {
    (*device)["descriptor"]["idVendor"] = std::string("0x") + vid;
    (*device)["descriptor"]["idProduct"] = std::string("0x") + pid;
    (*device)["descriptor"]["bcdDevice"] = bcdDevice;
  }
  return machine;
}

struct Scan {
  std::unique_ptr<platform::sim::SimMachine> machine;
  AppState state;

  explicit Scan(const Json& machineJson) : machine(testing::MachineFromText(machineJson.dump())) {
    ScanDrives(state, *machine);
  }
  std::vector<std::vector<std::uint8_t>> Sent(char letter) const {
    std::vector<std::vector<std::uint8_t>> cdbs;
    for (const auto& record : machine->Commands()) {
      if (record.drive == letter) cdbs.push_back(record.cdb);
    }
    return cdbs;
  }
  const ata::BridgedDisk* Disk(char letter) const {
    return ata::FindBridgedDisk(state.ata, state.core.table.row(core::DriveTable::IndexOf(letter)),
                                core::DriveTable::IndexOf(letter));
  }
};

// The newest database's entries of the two IDs: the SATA adapters' revisions
// of 152D:0583, and the RTL9201 SATA bridge.
constexpr char kDatabase[] = R"db(
  { "USB: ; JMicron", "0x152d:0x0583", "0x(0414|3202|9128)", "", "-d sat" },
  { "USB: ; JMicron JMS583", "0x152d:0x0583", "0xXXXX", "", "-d sntjmicron" },
  { "USB: ; JMicron JMS578", "0x152d:0x0578", "", "", "-d sat" },
  { "USB: ; Realtek RTL9201", "0x0bda:0x9201", "", "", "-d sat" },
  { "USB: ; Realtek RTL9210", "0x0bda:0x9210", "", "", "-d sntrealtek" },
  { "USB: ; ASMedia ASM2362", "0x174c:0x2362", "", "", "-d sntasmedia" },
)db";

// IDENTIFY DEVICE, READ SMART DATA and READ SMART THRESHOLDS through SAT:
// the whole cost of the enclosure's solid-state disk, with no probe and no
// NVMe command before.
void ExpectOnlyTheSataInspection(const Scan& scan, const std::string& what) {
  const auto sent = scan.Sent(kEnclosure);
  ASSERT_EQ(sent.size(), 3u) << what;
  for (const auto& cdb : sent) EXPECT_EQ(cdb.at(0), platform::sat::kOpcode16) << what;
  ASSERT_NE(scan.Disk(kEnclosure), nullptr) << what;
  EXPECT_EQ(scan.Disk(kEnclosure)->model, "SATA SSD 250GB") << what;
}

TEST(BridgeDatabaseScan, SataAdaptersWithAnNvmeBridgesIdGetNoNvmeCommand) {
  const struct {
    const char* what;
    const char* vid;
    const char* pid;
    const char* bcd;
    bool database;
    const char* bridge;
  } cases[] = {
      {"JMS583 ID, revision 0414, built-in list", "152D", "0583", "0x0414", false, "JMicron"},
      {"JMS583 ID, revision 9128, database", "152D", "0583", "0x9128", true, "JMicron"},
      {"RTL9201, built-in list", "0BDA", "9201", "0xF200", false, "Realtek RTL9201"},
      {"RTL9201, database", "0BDA", "9201", "0xF200", true, "Realtek RTL9201"},
  };
  for (const auto& c : cases) {
    Json machine = WithEnclosureAs(c.vid, c.pid, c.bcd);
    if (c.database) machine["driveDatabase"] = kDatabase;
    const Scan scan(machine);
    ExpectOnlyTheSataInspection(scan, c.what);
    if (const auto* disk = scan.Disk(kEnclosure)) {
      EXPECT_EQ(disk->bridge, c.bridge) << c.what;
    }
  }
}

// Each bridge the database names skips the probe cascade: the enclosure as
// it is (a JMS578), and the NVMe enclosures, which get their vendor
// commands only.
TEST(BridgeDatabaseScan, DiskBridgesGetNoFlashControllerProbe) {
  for (const bool database : {false, true}) {
    Json machine = DemoMachine();
    if (database) machine["driveDatabase"] = kDatabase;
    const Scan scan(machine);
    ExpectOnlyTheSataInspection(scan, database ? "database" : "built-in list");
    // The JMicron NVMe enclosure (152D:0583, revision 0100) answers its own
    // pass-through, the others theirs; no other opcode reaches them.
    for (const auto& [letter, opcode] : {std::pair{'W', 0xA1}, {'U', 0xE4}, {'V', 0xE6}}) {
      const auto sent = scan.Sent(letter);
      ASSERT_FALSE(sent.empty()) << letter;
      for (const auto& cdb : sent) EXPECT_EQ(cdb.at(0), opcode) << letter;
      EXPECT_TRUE(scan.state.nvme.drives.contains(core::DriveTable::IndexOf(letter))) << letter;
    }
  }
}

}  // namespace
}  // namespace zentrova::ui
