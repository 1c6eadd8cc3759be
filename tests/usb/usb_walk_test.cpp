// The USB topology walk through simulated USB trees: hubs behind hubs,
// missing strings, failing requests and malformed descriptors.

#include "usb/usb_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::usb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Device(const std::string& vidPid, const std::string& extra = "") {
  return R"({ "device": { "descriptor": { "bcdUSB": "0x0200", )" + vidPid +
         R"(, "bcdDevice": "0x0100" }, "configuration": { "iConfiguration": 0, "bMaxPower": 50 })" +
         (extra.empty() ? "" : ", " + extra) + " } }";
}

std::string Hub(const std::string& name, const std::string& ports) {
  return R"({ "hub": { "name": ")" + name + R"(", "ports": [)" + ports + "] } }";
}

std::string UsbMachine(const std::string& hostControllers) {
  return R"({ "format": "zentrova-machine/1", "drives": [], "usb": { "hostControllers": [)" +
         hostControllers + "] } }";
}

std::string HostController(int number, const std::string& ports, bool driverKeyName = true) {
  return "{ \"number\": " + std::to_string(number) + R"(, "driverKeyName": )" +
         (driverKeyName ? "true" : "false") + R"(, "rootHub": { "name": "ROOT)" +
         std::to_string(number) + R"(", "ports": [)" + ports + "] } }";
}

struct Walk {
  std::unique_ptr<platform::sim::SimMachine> machine;
  UsbState state;
  core::Diagnostics diagnostics;

  explicit Walk(const std::string& text)
      : machine(platform::sim::SimMachine::FromText(text, "usb.json")) {}
  std::vector<std::string> Run() { return WalkUsbDevices(state, *machine, diagnostics); }
};

TEST(UsbWalk, FullRecordAndOneRecordPerDevicePerWalk) {
  Walk walk(UsbMachine(HostController(0, R"({ "device": {
      "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x090C", "idProduct": "0x1000", "bcdDevice": "0x1100",
                      "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 3 },
      "languages": [ "0x0409" ],
      "strings": { "1": "SMI Corporation", "2": "USB DISK", "3": "AA00000000000489", "4": "Config" },
      "configuration": { "iConfiguration": 4, "bMaxPower": 100 } } })")));
  const std::string record =
      "0200#090c#1000#1100#SMI Corporation#USB DISK#AA00000000000489#Config#200#mA";
  EXPECT_THAT(walk.Run(), ElementsAre(record));
  EXPECT_THAT(walk.Run(), ElementsAre(record, record));
  EXPECT_EQ(walk.state.walkResult, 0u);
}

TEST(UsbWalk, HubsBehindHubsAreWalkedInPortOrder) {
  const std::string tree =
      Device(R"("idVendor": "0x0001", "idProduct": "0x0001")") + "," +
      Hub("HUB1", Device(R"("idVendor": "0x0002", "idProduct": "0x0002")") + ", null, " +
                      Hub("HUB2", Device(R"("idVendor": "0x0003", "idProduct": "0x0003")")) + "," +
                      Device(R"("idVendor": "0x0004", "idProduct": "0x0004")")) +
      ", { \"status\": 0 }, " + Device(R"("idVendor": "0x0005", "idProduct": "0x0005")");
  Walk walk(
      UsbMachine(HostController(0, tree) + "," +
                 HostController(3, Device(R"("idVendor": "0x0006", "idProduct": "0xABCD")"))));
  EXPECT_THAT(walk.Run(), ElementsAre("0200#0001#0001#0100#100#mA", "0200#0002#0002#0100#100#mA",
                                      "0200#0003#0003#0100#100#mA", "0200#0004#0004#0100#100#mA",
                                      "0200#0005#0005#0100#100#mA", "0200#0006#abcd#0100#100#mA"));
  // Where each was: the host controller, then the ports from the root hub.
  EXPECT_THAT(walk.state.devicePaths,
              ElementsAre("0-1", "0-2.1", "0-2.3.1", "0-2.4", "0-4", "3-1"));
}

// A chain of hubs deeper than USB allows, with one device beside each hub:
// the walk lists the devices down to the deepest hub it walks and ends.
TEST(UsbWalk, HubChainDeeperThanTheBoundEndsAtTheBound) {
  const int chain = kMaxHubDepth + 3;
  auto device = [](int depth) {
    return Device(core::Format(R"("idVendor": "0x0001", "idProduct": "0x%04X")", depth));
  };
  std::string ports = device(chain) + ", null";
  for (int depth = chain; depth >= 1; --depth) {
    ports = device(depth - 1) + ", " + Hub("HUB" + std::to_string(depth), ports);
  }
  Walk walk(UsbMachine(HostController(0, ports)));
  std::vector<std::string> expected;
  for (int depth = 0; depth <= kMaxHubDepth; ++depth) {
    expected.push_back(core::Format("0200#0001#%04x#0100#100#mA", depth));
  }
  EXPECT_EQ(walk.Run(), expected);
  EXPECT_EQ(walk.state.walkResult, 0u);
}

TEST(UsbWalk, MissingStringsAndFailingRequestsStillGiveRecords) {
  const std::string ports =
      // String indexes without strings: "#" each; no configuration: no power.
      R"({ "device": { "descriptor": { "bcdUSB": "0x0110", "idVendor": "0x1234", "idProduct": "0x5678",
          "bcdDevice": "0x0100", "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 0 },
          "languages": [ "0x0409" ], "strings": { "2": "Disk" } } },)"
      // The connection information fails: the port is skipped.
      R"({ "device": { "descriptor": { "idVendor": "0x9999" }, "connectionInformation": false } },)"
      // A hub that cannot be opened, one whose node information fails.
      R"({ "hub": { "name": "SHUT", "open": false, "ports": [ null ] } },)"
      R"({ "hub": { "name": "MUTE", "nodeInformation": false, "ports": [ null ] } },)"
      // Non-Latin characters keep their low bytes; a zero low byte is dropped.
      R"({ "device": { "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x0001", "idProduct": "0x0002",
          "bcdDevice": "0x0003", "iProduct": 1 }, "languages": [ "0x0804" ],
          "rawStrings": { "1": "0A 03 41 00 2D 4E 00 01 42 00" },
          "configuration": { "bMaxPower": 0 } } })";
  Walk walk(UsbMachine(HostController(0, ports)));
  EXPECT_THAT(walk.Run(), ElementsAre("0110#1234#5678#0100##Disk", "0200#0001#0002#0003#A-B#0#mA"));
  EXPECT_EQ(walk.state.walkResult, 0u);
}

TEST(UsbWalk, MalformedConfigurationDescriptorsAreSurvived) {
  const char* configurations[] = {
      // The length byte claims far more than was returned.
      "09 02 FF FF 01 01 00 80",
      // A zero length byte before the configuration descriptor.
      "00 02 20 00 01 01 00 80 32",
      // An interface descriptor whose length runs past the end.
      "09 04 00 00 01 08 06 50 00 FF 02",
      // Length 1 descriptors walking byte by byte to the end.
      "01 01 01 01 01 01 01 01",
      // A configuration descriptor followed by garbage lengths.
      "09 02 20 00 01 01 00 80 32 FF 02 00",
      "",
  };
  std::string ports;
  for (const char* raw : configurations) {
    if (!ports.empty()) ports += ",";
    ports +=
        R"({ "device": { "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x0001", "idProduct": "0x0001",
        "bcdDevice": "0x0001" }, "rawConfiguration": ")" +
        std::string(raw) + "\" } }";
  }
  Walk walk(UsbMachine(HostController(0, ports)));
  EXPECT_THAT(walk.Run(), ElementsAre("0200#0001#0001#0001", "0200#0001#0001#0001",
                                      "0200#0001#0001#0001", "0200#0001#0001#0001",
                                      "0200#0001#0001#0001#100#mA", "0200#0001#0001#0001"));
}

TEST(UsbWalk, AHostControllerFailureStopsAllWalking) {
  Walk walk(UsbMachine(
      HostController(0, Device(R"("idVendor": "0x0001", "idProduct": "0x0001")")) + "," +
      HostController(1, Device(R"("idVendor": "0x0002", "idProduct": "0x0002")"), false) + "," +
      HostController(2, Device(R"("idVendor": "0x0003", "idProduct": "0x0003")"))));
  EXPECT_THAT(walk.Run(), ElementsAre("0200#0001#0001#0100#100#mA"));
  EXPECT_EQ(walk.state.walkResult, kErrorRequestFailed);
  // Nothing is walked again, in this process's later walks either.
  EXPECT_THAT(walk.Run(), ElementsAre("0200#0001#0001#0100#100#mA"));
}

TEST(UsbWalk, NoHostControllersGiveAnEmptyList) {
  Walk walk(UsbMachine(""));
  EXPECT_THAT(walk.Run(), IsEmpty());
  EXPECT_EQ(walk.state.walkResult, 0u);
}

}  // namespace
}  // namespace zentrova::usb
