// SATA disks behind USB bridges: the demo machine's enclosure (an SSD
// behind a JMicron JMS578 on X:), a hard disk in its place, bridges that
// answer nothing or garbage, and the one command a flash disk whose
// controller no probe knows now costs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "ata/bridged_disk.h"
#include "dialog_harness.h"
#include "platform/sat_cdb.h"

namespace zentrova::ui {
namespace {

using Json = nlohmann::ordered_json;

Json DemoMachine() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The ATA PASS-THROUGH commands a drive was sent.
std::vector<platform::sim::CommandRecord> SatCommands(const platform::sim::SimMachine& machine,
                                                      char letter) {
  std::vector<platform::sim::CommandRecord> sent;
  for (const auto& record : machine.Commands()) {
    if (record.drive == letter && !record.cdb.empty() &&
        record.cdb[0] == platform::sat::kOpcode16) {
      sent.push_back(record);
    }
  }
  return sent;
}

TEST(SataBridgeTest, EnclosureSsdShowsIdentityBridgeAndHealth) {
  DialogHarness h(DemoMachine().dump());
  h.GoOffline();
  h.Start();
  h.Select('X');
  const std::string pane = h.Pane();
  for (const char* line : {
           "Device SN       : S3Z9NB0K512345A\r\n",
           "Firmware        : RVT04B6Q\r\n",
           "Temperature     : 36\r\n",
           "Device model    : SATA SSD 250GB\r\n",
           "Transfer Mode   : SATA 3\r\n",
           "Interface       : SATA, USB, JMicron JMS578 bridge\r\n",
           "Features        : S.M.A.R.T, 48bit LBA, TRIM, NCQ\r\n",
           "Power On        : 410 times      Power On:  1884 Hours\r\n",
           "Read the data   : 3614 GB        write the data:  4788 GB",
       }) {
    EXPECT_NE(pane.find(line), std::string::npos) << line << "\n" << pane;
  }
  // IDENTIFY, then READ SMART DATA and READ SMART THRESHOLDS at device 0,
  // each with CK_COND so the disk's status comes back: nothing else reaches
  // the disk through the bridge.
  const auto sent = SatCommands(*h.machine, 'X');
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].cdb[4], 0xD1);
  EXPECT_EQ(sent[2].cdb[13], 0xA0);
  EXPECT_EQ(sent[0].cdb, (std::vector<std::uint8_t>{0x85, 0x08, 0x2E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                                                    0xA0, 0xEC, 0}));
  EXPECT_EQ(sent[1].cdb[2], 0x2E);
  EXPECT_EQ(sent[1].cdb[14], 0xB0);
  EXPECT_EQ(sent[1].cdb[13], 0xA0);
  for (const auto& record : sent) EXPECT_EQ(record.timeout, 10u);
  // The USB identity stays on the row: it names the bridge.
  EXPECT_EQ(h.Row('X')[core::VidText], "152D");
  const auto* disk = ata::FindBridgedDisk(h.state.ata, h.Row('X'), core::DriveTable::IndexOf('X'));
  ASSERT_NE(disk, nullptr);
  EXPECT_TRUE(disk->solidState);
}

// A hard disk gets no SSD lines, but its S.M.A.R.T. readings and verdict
// through the bridge like any disk.
TEST(SataBridgeTest, HardDiskIsShownWithItsReadingsButNoSsdLines) {
  Json machine = DemoMachine();
  Json& identify = machine["devices"]["sata-enclosure"]["ata"][0]["data"];
  identify["words"]["217"] = "0x1C20";  // 7200 rpm
  identify["words"].erase("255");       // no integrity word
  DialogHarness h(machine.dump());
  h.GoOffline();
  h.Start();
  h.Select('X');
  const std::string pane = h.Pane();
  EXPECT_NE(pane.find("Device model    : SATA SSD 250GB\r\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Interface       : SATA, USB, JMicron JMS578 bridge\r\n"), std::string::npos)
      << pane;
  EXPECT_EQ(pane.find("Power On"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("Temperature     :"), std::string::npos) << pane;
  EXPECT_EQ(pane.rfind("Health          : Bad: attribute 5 (Reallocated sectors) value 5 is at "
                       "or below its threshold 10; Caution: 1234 reallocated sectors; Caution: 3 "
                       "pending sectors\r\n",
                       0),
            0u)
      << pane;
  EXPECT_NE(pane.find("  9 Power-on hours             100   100      0  1884            1884 "
                      "hours\r\n"),
            std::string::npos)
      << pane;
  const auto sent = SatCommands(*h.machine, 'X');
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].cdb[4], 0xD0);
  EXPECT_EQ(sent[2].cdb[4], 0xD1);
}

// A bridge that fails, refuses, answers garbage or an answer that is no
// IDENTIFY block costs one command, and the drive keeps its USB report.
TEST(SataBridgeTest, ABridgeThatAnswersBadlyCostsOneCommand) {
  const Json sat = DemoMachine()["devices"]["sata-enclosure"];
  const auto withIdentify = [&sat](const char* word, const Json& value) {
    Json device = sat;
    device["ata"][0]["data"]["words"][word] = value;
    return device;
  };
  Json blankModel = sat;
  blankModel["ata"][0]["data"]["ataString"]["27-46"] = "";
  Json unprintable = sat;
  unprintable["ata"][0]["data"]["ataString"]["27-46"] = "SATA\x01SSD";
  const Json devices[] = {
      Json::object(),                                            // check condition
      {{"scsiDefault", "fail"}},                                 // the request fails
      {{"responder", "noise"}, {"params", {{"seed", 7}}}},       // garbage
      {{"responder", "noise"}, {"params", {{"claim", 0}}}},      // claims nothing
      {{"responder", "sat-bridge"}},                             // no disk answers
      {{"responder", "sat-bridge"}, {"ataDefault", "aborted"}},  // the disk aborts
      withIdentify("255", "0x00A5"),                             // wrong checksum
      withIdentify("0", "0x8580"),                               // a packet device
      blankModel,
      unprintable,
  };
  for (const Json& device : devices) {
    Json machine = DemoMachine();
    machine["devices"]["sata-enclosure"] = device;
    DialogHarness h(machine.dump());
    h.GoOffline();
    h.Start();
    h.Select('X');
    EXPECT_EQ(SatCommands(*h.machine, 'X').size(), 1u) << device.dump();
    EXPECT_TRUE(h.state.ata.bridgedDisks.empty()) << device.dump();
    EXPECT_EQ(h.Row('X')[core::SataGeneration], "") << device.dump();
    EXPECT_EQ(h.Pane().find("Transfer Mode"), std::string::npos) << device.dump();
  }
}

// A DVD writer in a USB enclosure (device type 2) is an ATAPI device:
// it is sent no IDENTIFY DEVICE through its bridge.
TEST(SataBridgeTest, OpticalDriveBehindABridgeGetsNoAtaCommand) {
  Json machine = DemoMachine();
  for (Json& drive : machine["drives"]) {
    if (drive["root"] == "X:\\") drive["deviceNumber"]["deviceType"] = 2;
  }
  DialogHarness h(machine.dump());
  h.GoOffline();
  h.Start();
  EXPECT_TRUE(SatCommands(*h.machine, 'X').empty());
  EXPECT_TRUE(h.state.ata.bridgedDisks.empty());
}

// The cascade found no controller on this flash disk: the bridged-drive
// step adds exactly one command, the SAT IDENTIFY, after every probe.
TEST(SataBridgeTest, UnknownFlashDiskGetsExactlyOneMoreCommand) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  for (char letter : {'E', 'F'}) {
    std::vector<platform::sim::CommandRecord> mine;
    for (const auto& record : h.machine->Commands()) {
      if (record.drive == letter) mine.push_back(record);
    }
    ASSERT_FALSE(mine.empty()) << letter;
    EXPECT_EQ(SatCommands(*h.machine, letter).size(), 1u) << letter;
    EXPECT_EQ(mine.back().cdb.front(), platform::sat::kOpcode16) << letter;
  }
  // Drives whose controller a probe found, and an NVMe enclosure that
  // answered, are not asked.
  DialogHarness demo(DemoMachine().dump());
  demo.GoOffline();
  demo.Start();
  for (char letter : {'E', 'F', 'J', 'T', 'W'})
    EXPECT_TRUE(SatCommands(*demo.machine, letter).empty());
}

}  // namespace
}  // namespace zentrova::ui
