// The "devices" key of --json and the device capacity line of the text
// output: named fields read from the scan, the USB records read back, and
// the capacity from each of its sources, through every backend path.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "app/usb_record.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result RunCli(const std::vector<std::string>& args, const std::filesystem::path& root) {
  std::ostringstream out, err;
  platform::DiskFiles files(root);
  const int code = RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

json Demo() { return json::parse(std::ifstream(kDemo)); }

std::string Write(const testing::ScratchDir& scratch, const json& machine) {
  const std::string file = scratch.File("machine.json");
  std::ofstream(file) << machine.dump();
  return file;
}

// The --json output of a machine, offline.
json JsonOf(const testing::ScratchDir& scratch, const std::string& file,
            std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--machine", file, "--json", "--offline"};
  args.insert(args.end(), more.begin(), more.end());
  const Result r = RunCli(args, scratch.path());
  EXPECT_EQ(r.code, 0) << r.err;
  return json::parse(r.out);
}

json DeviceOf(const json& out, const std::string& letter) {
  for (const json& device : out.at("devices")) {
    if (device.at("letter") == letter) return device;
  }
  ADD_FAILURE() << "no device " << letter;
  return json::object();
}

// The USB device of the tree whose descriptor has this vendor ID.
json* UsbDeviceOf(json& node, const std::string& vendorId) {
  if (node.is_object()) {
    if (node.contains("descriptor") && node["descriptor"].value("idVendor", "") == vendorId) {
      return &node;
    }
  }
  if (!node.is_structured()) return nullptr;
  for (auto& child : node) {
    if (json* found = UsbDeviceOf(child, vendorId)) return found;
  }
  return nullptr;
}

// The demo machine with every capacity source: the system's length of
// the flash disk E (physical drive 1), the 48-bit sector count of the hard
// disk D and G, and the 28-bit one of the SATA disk behind the USB bridge
// (its IDENTIFY answer without the checksum signature, which would no
// longer add up).
json DemoWithCapacities() {
  json machine = Demo();
  machine["physicalDrives"]["1"]["lengthBytes"] = 8004304896ULL;
  // The hard disk's system length is shorter than its IDENTIFY count (a
  // host protected area): the system's length wins.
  machine["physicalDrives"]["3"]["lengthBytes"] = 1000203804160ULL;
  json& hdd = machine["devices"]["wd-hdd"]["ata"][0]["data"]["words"];
  hdd["100"] = "0x6DB0";
  hdd["101"] = "0x7470";
  json& bridged = machine["devices"]["sata-enclosure"]["ata"][0]["data"]["words"];
  bridged["60"] = "0x5970";
  bridged["61"] = "0x1D1C";
  bridged["255"] = "0x0000";
  return machine;
}

TEST(DevicesJson, EveryDriveLetterInUseByNameInLetterOrder) {
  testing::ScratchDir scratch;
  const json out = JsonOf(scratch, kDemo);
  std::vector<std::string> letters;
  for (const json& device : out["devices"]) letters.push_back(device["letter"]);
  std::vector<std::string> rows;
  for (const auto& [index, row] : out["table"].items()) rows.push_back(row[0]);
  EXPECT_EQ(letters, rows);

  struct Kind {
    const char* letter;
    const char* kind;
    const char* bus;
  };
  for (const Kind& k :
       {Kind{"C", "nvme", "nvme"}, Kind{"D", "hard-disk", "sata"}, Kind{"E", "flash-disk", "usb"},
        Kind{"I", "ssd", "sata"}, Kind{"U", "nvme", "usb"}, Kind{"X", "ssd", "usb"}}) {
    const json device = DeviceOf(out, k.letter);
    EXPECT_EQ(device["kind"], k.kind) << k.letter;
    EXPECT_EQ(device["bus"], k.bus) << k.letter;
  }

  // Two volumes of one disk name each other.
  const json d = DeviceOf(out, "D");
  EXPECT_EQ(d["letters"], json({"D", "G"}));
  EXPECT_EQ(d["volumes"][0]["capacityBytes"], 500106813440ULL);
  EXPECT_EQ(d["volumes"][1]["capacityBytes"], 500000000000ULL);
  EXPECT_EQ(d["partitions"][1]["offsetBytes"], 500107862016ULL);
  EXPECT_EQ(d["partitions"][0]["fileSystem"], "NTFS");
  EXPECT_EQ(d["partitions"][0]["bootable"], false);
  EXPECT_EQ(d["alignment"], "1024 KB");
  EXPECT_EQ(d["model"], "WDC WD10EZEX-00BN5A0");
  EXPECT_EQ(d["serial"], "WD-WCC4E1234567");
  EXPECT_TRUE(d["node"].is_null());  // a machine file has no device nodes
  EXPECT_TRUE(d["volumes"][0]["mountPoint"].is_null());
}

TEST(DevicesJson, AUsbStickWithItsControllerFlashAndReport) {
  testing::ScratchDir scratch;
  const json out = JsonOf(scratch, kDemo);
  // F is on port 1 of the hub on the root hub's port 3.
  EXPECT_EQ(DeviceOf(out, "F")["usb"]["path"], "0-3.1");
  const json e = DeviceOf(out, "E");
  EXPECT_EQ(e["usb"], json({{"vendorId", "13FE"},
                            {"productId", "3600"},
                            {"serial", "0701275CC1A3A618"},
                            {"vendor", "Generic"},
                            {"product", "Flash Disk"},
                            {"revision", "0100"},
                            {"usbVersion", "0200"},
                            {"maxPowerMilliamps", 200},
                            {"path", "0-1"},
                            {"hubInstanceId", "USB\\ROOT_HUB20\\4&2A3B4C5D&0"}}));
  EXPECT_EQ(e["controller"], json({{"vendor", "Phison"},
                                   {"model", "PS2251-03"},
                                   {"firmware", "01.02.03"},
                                   {"firmwareDate", "2012.05.17"}}));
  EXPECT_EQ(e["flash"], json({{"id", "98DE9532"}, {"vendor", "Toshiba"}, {"cellType", "MLC"}}));
  EXPECT_TRUE(e["nvme"].is_null());
  EXPECT_TRUE(e["sata"].is_null());
  const std::string report = e["report"];
  EXPECT_EQ(report.find("Logical drive   : E:\\"), 0u) << report;
  EXPECT_NE(report.find("Controller      : Phison"), std::string::npos) << report;
  EXPECT_EQ(report.find('\r'), std::string::npos);
}

// A device without a serial number string has one field fewer in its USB
// record: the other strings keep their meaning.
TEST(DevicesJson, AUsbStickWithoutSerialNumberString) {
  testing::ScratchDir scratch;
  json machine = Demo();
  json* stick = UsbDeviceOf(machine["usb"], "0x13FE");
  ASSERT_NE(stick, nullptr);
  (*stick)["descriptor"]["iSerialNumber"] = 0;
  const json out = JsonOf(scratch, Write(scratch, machine));
  EXPECT_EQ(out["usbDevices"][0], "0200#13fe#3600#0100#Generic#Flash Disk#200#mA");
  const json usb = DeviceOf(out, "E")["usb"];
  EXPECT_TRUE(usb["serial"].is_null()) << usb.dump();
  EXPECT_EQ(usb["vendor"], "Generic");
  EXPECT_EQ(usb["product"], "Flash Disk");
  EXPECT_EQ(usb["maxPowerMilliamps"], 200);
}

TEST(UsbRecord, PartsByPlaceAndBySerialNumber) {
  struct Case {
    const char* record;
    const char* serial;  // the row's
    std::optional<std::string> vendor, product, recordSerial;
    int power;
  };
  const Case cases[] = {
      {"0200#13fe#3600#0100#Generic#Flash Disk#0701#200#mA", "0701", "Generic", "Flash Disk",
       "0701", 200},
      {"0200#13fe#3600#0100#Generic#Flash Disk#200#mA", "", "Generic", "Flash Disk", {}, 200},
      // The row's serial is the Windows-made one: the third string is the serial.
      {"0200#13fe#3600#0100#Generic#Flash Disk#0701#200#mA", "6&1A2B&0", "Generic", "Flash Disk",
       "0701", 200},
      // A configuration's name after the strings is not taken.
      {"0300#0bda#9210#0100#Realtek#RTL9210#0123#Bulk only#448#mA", "0123", "Realtek", "RTL9210",
       "0123", 448},
      // Only a product string, and an empty string the device did not give.
      {"0110#046d#c077#7200#Mouse#100#mA", "", "Mouse", {}, {}, 100},
      {"0200#090c#1000#1100##USB DISK#AA04#100#mA", "aa04", "", "USB DISK", "AA04", 100},
  };
  for (const Case& c : cases) {
    const auto r = ParseUsbRecord(c.record, c.serial);
    ASSERT_TRUE(r) << c.record;
    EXPECT_EQ(r->vendor, c.vendor) << c.record;
    EXPECT_EQ(r->product, c.product) << c.record;
    EXPECT_EQ(r->serial, c.recordSerial) << c.record;
    EXPECT_EQ(r->maxPowerMilliamps, c.power) << c.record;
  }
  const auto r = ParseUsbRecord("0200#13fe#3600#0100#G#200#mA", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->vendorId, "13FE");
  EXPECT_EQ(r->revision, "0100");
  for (const char* notRecord : {"", "0200#13fe#3600", "0200#13fe#3600#0100#Generic", "#mA"}) {
    EXPECT_FALSE(ParseUsbRecord(notRecord, "")) << notRecord;
  }
}

TEST(DevicesJson, NvmeDriveWithHealthInUnitsOfItsKeys) {
  testing::ScratchDir scratch;
  const json c = DeviceOf(JsonOf(scratch, kDemo), "C");
  EXPECT_EQ(c["model"], "NVMe SSD 512GB");
  EXPECT_EQ(c["serial"], "S4EWNF0M812345");
  EXPECT_EQ(c["firmware"], "2B2QEXM7");
  const json& nvme = c["nvme"];
  EXPECT_EQ(nvme["pciVendorId"], "144D");
  EXPECT_EQ(nvme["pcieGeneration"], 3);
  EXPECT_EQ(nvme["pcieLanes"], 4);
  EXPECT_TRUE(nvme["bridge"].is_null());
  const json& health = nvme["health"];
  EXPECT_EQ(health["temperatureCelsius"], 41);
  EXPECT_EQ(health["dataReadBytes"], 23456789ULL * 512000);
  EXPECT_EQ(health["dataWrittenBytes"], 19876543ULL * 512000);
  EXPECT_EQ(health["powerOnHours"], 6120);
  EXPECT_EQ(health["powerCycles"], 1532);
  EXPECT_EQ(health["percentageUsed"], 2);
  EXPECT_EQ(DeviceOf(JsonOf(scratch, kDemo), "U")["nvme"]["bridge"], "Realtek RTL9210");
}

TEST(DevicesJson, SataDiskBehindAUsbBridge) {
  testing::ScratchDir scratch;
  const json x = DeviceOf(JsonOf(scratch, kDemo), "X");
  EXPECT_EQ(x["model"], "SATA SSD 250GB");
  EXPECT_EQ(x["serial"], "S3Z9NB0K512345A");
  EXPECT_EQ(x["firmware"], "RVT04B6Q");
  const json& sata = x["sata"];
  EXPECT_EQ(sata["bridge"], "JMicron JMS578");
  EXPECT_EQ(sata["transferMode"], "SATA 3");
  EXPECT_EQ(sata["solidState"], true);
  EXPECT_EQ(sata["features"][0], "S.M.A.R.T");
  EXPECT_EQ(sata["health"]["powerOnHours"], 0x075C);
  EXPECT_EQ(sata["health"]["powerCycles"], 0x019A);
  EXPECT_EQ(sata["health"]["temperatureCelsius"], 0x24);
  EXPECT_EQ(sata["health"]["hostWritesGB"], 0x12B4);
  // The bridge is the USB device.
  EXPECT_EQ(x["usb"]["vendorId"], "152D");
  EXPECT_EQ(x["usb"]["productId"], "0578");
  EXPECT_EQ(x["usb"]["serial"], "20210726000A1");
}

TEST(DeviceCapacity, FromEachSourceInJsonAndText) {
  testing::ScratchDir scratch;
  const json plain = JsonOf(scratch, kDemo);
  EXPECT_TRUE(DeviceOf(plain, "E")["capacityBytes"].is_null());  // nothing gives it

  const std::string file = Write(scratch, DemoWithCapacities());
  const json out = JsonOf(scratch, file);
  struct Expected {
    const char* letter;
    std::uint64_t bytes;
    const char* source;
  };
  for (const Expected& e :
       {Expected{"C", 1000215216ULL * 512, "nvme-namespace"},
        Expected{"D", 1000203804160ULL, "system"}, Expected{"G", 1000203804160ULL, "system"},
        Expected{"E", 8004304896ULL, "system"}, Expected{"X", 488397168ULL * 512, "ata-identify"},
        Expected{"W", 976773168ULL * 512, "nvme-namespace"}}) {
    const json device = DeviceOf(out, e.letter);
    EXPECT_EQ(device["capacityBytes"], e.bytes) << e.letter;
    EXPECT_EQ(device["capacitySource"], e.source) << e.letter;
  }
  EXPECT_EQ(DeviceOf(out, "X")["sata"]["identifyBytes"], 488397168ULL * 512);

  // The machine's key changes nothing else.
  json without = out, before = plain;
  without.erase("devices");
  before.erase("devices");
  EXPECT_EQ(without, before);

  const Result text = RunCli({"--machine", file, "--offline"}, scratch.path());
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("Aligned state   : 1024 KB, Have been Aligned\n\n"
                          "Controller      : Phison"),
            std::string::npos);
  EXPECT_NE(text.out.find("\nDevice capacity: 8004304896 bytes (8.0 GB, 7.5 GiB); "
                          "volume E: 8.0 GB (7.5 GiB)\n\n==== [F:\\]"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("\nDevice capacity: 512110190592 bytes (512.1 GB, 476.9 GiB); "
                          "volume C: 511.1 GB (476.0 GiB)\n"),
            std::string::npos);
  // F: no source gives its capacity, and no line says so.
  const std::size_t f = text.out.find("==== [F:\\]");
  ASSERT_NE(f, std::string::npos);
  const std::string fReport = text.out.substr(f, text.out.find("====", f + 4) - f);
  EXPECT_EQ(fReport.find("Device capacity"), std::string::npos) << fReport;
}

// The Windows backend asks the emulated Windows for the disk's length, and
// a capture keeps it for the replay.
TEST(DeviceCapacity, TheSameThroughTheWindowsBackendAndACapture) {
  testing::ScratchDir scratch;
  const std::string file = Write(scratch, DemoWithCapacities());
  const json direct = JsonOf(scratch, file);
  EXPECT_EQ(JsonOf(scratch, file, {"--via-windows-api"})["devices"], direct["devices"]);

  const std::string capture = scratch.File("capture.json");
  JsonOf(scratch, file, {"--capture", capture});
  const json captured = json::parse(std::ifstream(capture));
  EXPECT_EQ(captured["physicalDrives"]["1"]["lengthBytes"], 8004304896ULL);
  EXPECT_EQ(DeviceOf(JsonOf(scratch, capture), "E")["capacityBytes"], 8004304896ULL);
}

}  // namespace
}  // namespace zentrova::app
