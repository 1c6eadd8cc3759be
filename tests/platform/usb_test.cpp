// The USB tree: host controllers, hubs, ports and the descriptors devices
// return through their hub.

#include <gtest/gtest.h>

#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::Bytes;

// Controller 0's root hub lists six ports, numbered from 1. Port 1 is empty and port 2 has status
// 0. Port 3 holds hub Ext1 and port 4 a device described field by field. Port 5 has a raw
// configuration and no connection information, and port 6 has status 2. Controller 1 has no driver
// key and its root hub refuses to open. Controller 2's root hub gives no node information.
constexpr char kTree[] = R"({ "usb": { "hostControllers": [
  { "number": 0, "rootHub": { "name": "ROOT0", "ports": [
      null,
      { "status": 0 },
      { "hub": { "name": "Ext1", "ports": [ null ] } },
      { "device": {
          "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x090C", "idProduct": "0x1000",
                          "bcdDevice": "0x1100", "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 3 },
          "languages": [ "0x0409" ],
          "strings": { "1": "SMI", "2": "Zä€" },
          "rawStrings": { "3": "06 03 41 00 42 00" },
          "configuration": { "iConfiguration": 0, "bMaxPower": 100 } } },
      { "device": { "rawConfiguration": "09 02 09 00 00 01 00 80 32", "connectionInformation": false } },
      { "status": 2, "device": {} } ] } },
  { "number": 1, "driverKeyName": false,
    "rootHub": { "name": "ROOT1", "open": false } },
  { "number": 2, "driverKeyName": "my key",
    "rootHub": { "name": "ROOT2", "nodeInformation": false } } ] } })";

// Opens ROOT0 with write access before each test. Get asks a port for a descriptor in language
// 0x0409 and returns an empty vector when there is no answer.
class Usb : public ::testing::Test {
 protected:
  void SetUp() override {
    machine = testing::MachineFromText(kTree);
    root = machine->Open("\\\\.\\ROOT0", Access::kWrite);
    ASSERT_NE(root, kInvalidHandle);
  }
  // wValue follows the USB GET_DESCRIPTOR form: descriptor type in the high byte, index in the low
  // byte (0x0301 is string 1).
  std::vector<std::uint8_t> Get(std::uint32_t port, std::uint16_t wValue,
                                std::uint16_t wLength = 255) {
    auto d = machine->DescriptorFromNode(root, port, wValue, 0x0409, wLength);
    return d ? *d : std::vector<std::uint8_t>{};
  }
  std::unique_ptr<SimMachine> machine;
  Handle root = kInvalidHandle;
};

TEST_F(Usb, HostControllersAndHubsOpenAsListed) {
  const Handle hcd0 = machine->Open("\\\\.\\HCD0", Access::kWrite);
  ASSERT_NE(hcd0, kInvalidHandle);
  EXPECT_EQ(machine->RootHubName(hcd0), "ROOT0");
  EXPECT_TRUE(machine->HcdDriverKeyName(hcd0));
  EXPECT_FALSE(machine->HcdDriverKeyName(machine->Open("\\\\.\\HCD1", Access::kWrite)));
  EXPECT_EQ(machine->HcdDriverKeyName(machine->Open("\\\\.\\HCD2", Access::kWrite)), "my key");
  EXPECT_EQ(machine->Open("\\\\.\\HCD3", Access::kWrite), kInvalidHandle);
  EXPECT_EQ(machine->Open("\\\\.\\ROOT1", Access::kWrite), kInvalidHandle);  // open: false
  EXPECT_FALSE(machine->HubPortCount(machine->Open("\\\\.\\ROOT2", Access::kWrite)));
  EXPECT_EQ(machine->HubPortCount(root), 6);
  // The hub listed as "Ext1" opens under the upper-case name, and it has one port.
  EXPECT_EQ(machine->HubPortCount(machine->Open("\\\\.\\EXT1", Access::kWrite)), 1);
}

// Port 3 holds a hub, so it reports status 1, is flagged as a hub and has a name; the device port
// has no name. The 18-byte device descriptor puts the JSON fields in little-endian order (idVendor
// 0x090C as 0C 09), with a max packet size of 0x40 and one configuration. Ports 0 and 7 lie
// outside the six.
TEST_F(Usb, PortsReportWhatIsConnected) {
  EXPECT_EQ(machine->NodeConnection(root, 1)->connectionStatus, 0u);
  EXPECT_EQ(machine->NodeConnection(root, 2)->connectionStatus, 0u);
  const auto hub = machine->NodeConnection(root, 3);
  EXPECT_EQ(hub->connectionStatus, 1u);
  EXPECT_TRUE(hub->deviceIsHub);
  EXPECT_EQ(machine->NodeConnectionName(root, 3), "Ext1");
  EXPECT_FALSE(machine->NodeConnectionName(root, 4));
  const auto device = machine->NodeConnection(root, 4);
  EXPECT_FALSE(device->deviceIsHub);
  EXPECT_EQ(device->deviceDescriptor,
            Bytes("12 01 00 02 00 00 00 40 0C 09 00 10 00 11 01 02 03 01"));
  EXPECT_FALSE(machine->NodeConnection(root, 5));  // connectionInformation: false
  EXPECT_EQ(machine->NodeConnection(root, 6)->connectionStatus, 2u);
  EXPECT_FALSE(machine->DescriptorFromNode(root, 6, 0x0300, 0, 255));  // not connected
  EXPECT_FALSE(machine->NodeConnection(root, 7));
  EXPECT_FALSE(machine->NodeConnection(root, 0));
}

// String 0 lists the languages. String 1, "SMI", is 2 + 3×2 = 8 bytes of UTF-16LE; "ä" is E4 00
// and "€" is AC 20. Index 4 has no string, and wLength 2 cuts the answer to its header.
TEST_F(Usb, StringDescriptorsAreUtf16AndLanguagesAreStringZero) {
  EXPECT_EQ(Get(4, 0x0300), Bytes("04 03 09 04"));
  EXPECT_EQ(Get(4, 0x0301), Bytes("08 03 53 00 4D 00 49 00"));
  EXPECT_EQ(Get(4, 0x0302), Bytes("08 03 5A 00 E4 00 AC 20"));
  EXPECT_EQ(Get(4, 0x0303), Bytes("06 03 41 00 42 00"));  // raw bytes, as given
  EXPECT_FALSE(machine->DescriptorFromNode(root, 4, 0x0304, 0x0409, 255));
  EXPECT_EQ(Get(4, 0x0301, 2), Bytes("08 03"));  // at most wLength
}

// The configuration built from the JSON is 0x20 = 9+9+7+7 bytes, with bMaxPower 0x64 = 100. It has
// one mass-storage interface (class 08, subclass 06, protocol 50) with bulk endpoints 0x81 (in)
// and 0x02 (out) of 512 bytes. A raw configuration comes back as given.
TEST_F(Usb, ConfigurationDescriptorHasOneInterfaceAndTwoBulkEndpoints) {
  EXPECT_EQ(Get(4, 0x0200), Bytes("09 02 20 00 01 01 00 80 64"
                                  " 09 04 00 00 02 08 06 50 00"
                                  " 07 05 81 02 00 02 00"
                                  " 07 05 02 02 00 02 00"));
  EXPECT_EQ(Get(4, 0x0200, 9).size(), 9u);
  EXPECT_EQ(Get(5, 0x0200), Bytes("09 02 09 00 00 01 00 80 32"));
  EXPECT_FALSE(machine->DescriptorFromNode(root, 3, 0x0200, 0, 255));  // a hub without device
}

}  // namespace
}  // namespace zentrova::platform::sim
