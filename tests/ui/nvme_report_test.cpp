// NVMe drives in the demo machine: the system drive on PCI Express and the
// three USB enclosures, their reports, and bridges that answer nothing or
// garbage.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "dialog_harness.h"

namespace zentrova::ui {
namespace {

std::string DemoMachine() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NvmeReportTest, SystemDriveShowsEveryFigureWithItsUnit) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  h.Select('C');
  // The verdict first; the capacity is the volume's, as for every disk;
  // the namespace line gives the whole drive.
  const std::string expected =
      "Health          : Good\r\n"
      "Logical drive   : C:\\            Capacity:  476.0G\r\n"
      "Device model    : NVMe SSD 512GB\r\n"
      "Device SN       : S4EWNF0M812345\r\n"
      "Firmware        : 2B2QEXM7\r\n"
      "Controller      : Samsung Electronics Co Ltd (PCI vendor 144D)\r\n"
      "Interface       : NVMe, PCIe Gen 3 x4\r\n"
      "Namespace       : 512.1 GB (1000215216 blocks of 512 bytes)\r\n"
      "\r\n"
      "Temperature     : 41 \xA1\xE3"
      "C\r\n"
      "Power cycles    : 1532 times\r\n"
      "Power on hours  : 6120 hours\r\n"
      "Host reads      : 12009.88 GB\r\n"
      "Host writes     : 10176.79 GB\r\n"
      "Percentage used : 2 %\r\n"
      "Available spare : 100 % (threshold 10 %)\r\n"
      "Media errors    : 0 errors\r\n"
      "Unsafe shutdowns: 47 times\r\n"
      "Critical warning: none\r\n"
      "\r\n";
  EXPECT_EQ(h.Pane().substr(0, expected.size()), expected) << h.Pane();
  // The row carries the identity and the figures for the list and the
  // machine-readable output.
  const core::Row& row = h.Row('C');
  EXPECT_EQ(row[core::SerialNumber], "S4EWNF0M812345");
  EXPECT_EQ(row[core::Temperature], "41");
  EXPECT_EQ(row[core::PowerOnHours], "6120");
  EXPECT_EQ(row[core::HostWritesGb], "10176.79");
}

TEST(NvmeReportTest, EachBridgeFamilyCarriesTheDriveIdentityAndHealth) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  struct Case {
    char letter;
    const char* model;
    const char* interface;
    const char* vendor;
    const char* hours;
  };
  const Case cases[] = {
      {'U', "NVMe SSD 1TB", "NVMe, USB, Realtek RTL9210 bridge", "KIOXIA Corporation", "212"},
      {'V', "NVMe SSD 256GB", "NVMe, USB, ASMedia ASM236x bridge", "Phison Electronics", "1840"},
      {'W', "NVMe SSD 500GB", "NVMe, USB, JMicron JMS58x bridge", "Kingston Technology", "960"},
  };
  for (const Case& c : cases) {
    h.Select(c.letter);
    const std::string pane = h.Pane();
    EXPECT_NE(pane.find(std::string("Device model    : ") + c.model + "\r\n"), std::string::npos)
        << pane;
    EXPECT_NE(pane.find(std::string("Interface       : ") + c.interface + "\r\n"),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find(std::string("Controller      : ") + c.vendor), std::string::npos) << pane;
    EXPECT_NE(pane.find(std::string("Power on hours  : ") + c.hours + " hours\r\n"),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find("Partition type  : NTFS"), std::string::npos) << pane;
  }
}

// The vendor commands a drive received after the flash controller probes:
// those of the bridge families.
std::size_t BridgeCommands(const platform::sim::SimMachine& machine, char letter) {
  std::size_t n = 0;
  for (const auto& record : machine.Commands()) {
    if (record.drive != letter || record.cdb.empty()) continue;
    const std::uint8_t op = record.cdb[0];
    if (op == 0xE4 || op == 0xE6 ||
        (op == 0xA1 && record.cdb.size() == 12 && record.cdb[1] >= 0x80)) {
      ++n;
    }
  }
  return n;
}

// An enclosure whose bridge answers nothing, fails, or answers garbage costs
// little (three vendor commands through the JMicron bridge, which are one
// admin command: command block, data, response block), gives no NVMe
// report, and leaves the other drives as they were.
TEST(NvmeReportTest, ABridgeThatAnswersBadlyCostsLittle) {
  const nlohmann::ordered_json devices[] = {
      nlohmann::ordered_json::object(),                      // check condition
      {{"scsiDefault", "fail"}},                             // the request fails
      {{"responder", "noise"}, {"params", {{"seed", 7}}}},   // garbage
      {{"responder", "noise"}, {"params", {{"claim", 0}}}},  // claims nothing
  };
  for (const auto& device : devices) {
    auto machine = nlohmann::ordered_json::parse(DemoMachine());
    for (const char* name : {"realtek-enclosure", "asmedia-enclosure", "jmicron-enclosure"}) {
      machine["devices"][name] = device;
    }
    DialogHarness h(machine.dump());
    h.GoOffline();
    h.Start();
    for (char letter : {'U', 'V', 'W'}) {
      EXPECT_LE(BridgeCommands(*h.machine, letter), letter == 'W' ? 3u : 2u)
          << device.dump() << " " << letter;
      EXPECT_FALSE(h.state.nvme.drives.contains(core::DriveTable::IndexOf(letter)))
          << device.dump() << " " << letter;
    }
    h.Select('C');
    EXPECT_NE(h.Pane().find("Device model    : NVMe SSD 512GB"), std::string::npos);
  }
}

}  // namespace
}  // namespace zentrova::ui
