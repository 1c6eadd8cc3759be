// The field's reference tools judge the bridge gadgets: inside the guest,
// smartctl reads each NVMe-bridge gadget through the bridge's own device
// type (-d sntjmicron, sntasmedia, sntrealtek) and the SATA enclosure
// through -d sat, and hdparm -I reads every SATA disk, on AHCI or bridged.
// Each tool must get its answer from the emulated bridge as from a real
// one, and Zentrova's identity and health figures for the same drive must
// equal the tool's (and, for an NVMe drive, the machine file's).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "guest_test.h"
#include "vm_result.h"

namespace zentrova::vm {
namespace {

using core::Field;

// smartctl's exit status bits: 0 command line, 1 device open or IDENTIFY
// failed, 2 a command failed or a checksum was wrong.
constexpr int kSmartctlOpenFailed = 0x03;
constexpr int kSmartctlCommandFailed = 0x04;

// What smartctl said when it could not read everything: its messages.
std::string Messages(const json& smartctl) {
  std::string text;
  const json messages = smartctl["smartctl"].value("messages", json::array());
  for (const json& m : messages) {
    text += m.value("string", "") + "\n";
  }
  return text;
}

void ExpectAllRead(const json& smartctl) {
  ASSERT_TRUE(smartctl.is_object()) << "no JSON from smartctl";
  const int status = smartctl["smartctl"]["exit_status"];
  EXPECT_EQ(status & kSmartctlOpenFailed, 0) << Messages(smartctl);
  EXPECT_EQ(status & kSmartctlCommandFailed, 0) << "a command smartctl sent was refused:\n"
                                                << Messages(smartctl);
}

// One figure of an NVMe drive: Zentrova's `nvme` key, smartctl's key in
// its SMART / Health log and the machine file's parameter.
struct NvmeFigure {
  const char* zentrova;
  const char* smartctl;
  const char* param;
};

constexpr NvmeFigure kNvmeHealth[] = {
    {"powerCycles", "power_cycles", "powerCycles"},
    {"powerOnHours", "power_on_hours", "powerOnHours"},
    {"dataUnitsRead", "data_units_read", "dataUnitsRead"},
    {"dataUnitsWritten", "data_units_written", "dataUnitsWritten"},
    {"percentageUsed", "percentage_used", "percentageUsed"},
    {"availableSparePercent", "available_spare", "availableSpare"},
    {"unsafeShutdowns", "unsafe_shutdowns", "unsafeShutdowns"},
    {"mediaErrors", "media_errors", "mediaErrors"},
    {"temperatureCelsius", "temperature", "temperatureCelsius"},
};

class BridgePeers : public GuestTest {
 protected:
  json ZentrovaNvme(const json& serial) const {
    const json drives = guest_.value("nvme", json::object());
    for (const auto& [letter, drive] : drives.items()) {
      if (drive["serial"] == serial) return drive;
    }
    return nullptr;
  }
  json ZentrovaBridgedSata(const json& serial, std::string& letter) const {
    const json disks = guest_.value("bridgedSata", json::object());
    for (const auto& [at, disk] : disks.items()) {
      if (disk["serial"] == serial) {
        letter = at;
        return disk;
      }
    }
    return nullptr;
  }
};

// The machine file's device params whose drive has this serial, or null.
json MachineParams(const json& serial) {
  for (const std::string& file : MachineFiles()) {
    std::ifstream in(file);
    const json machine = json::parse(in, nullptr, false);
    if (!machine.is_object()) continue;
    const json devices = machine.value("devices", json::object());
    for (const auto& [name, device] : devices.items()) {
      const json params = device.value("params", json::object());
      if (params.value("serial", "") == serial) return params;
    }
  }
  return nullptr;
}

// The bridges a machine file's responder stands for, as smartctl names them.
constexpr std::pair<const char*, const char*> kBridgeTypes[] = {
    {"jmicron-nvme-bridge", "sntjmicron"},
    {"asmedia-nvme-bridge", "sntasmedia"},
    {"realtek-nvme-bridge", "sntrealtek"},
    {"sat-bridge", "sat"},
};

TEST_F(BridgePeers, EveryBridgeGadgetWasReadByItsReferenceTool) {
  for (const std::string& file : MachineFiles()) {
    std::ifstream in(file);
    const json machine = json::parse(in, nullptr, false);
    ASSERT_TRUE(machine.is_object()) << file;
    const json devices = machine.value("devices", json::object());
    for (const auto& [name, device] : devices.items()) {
      for (const auto& [responder, type] : kBridgeTypes) {
        if (device.value("responder", "") != responder) continue;
        EXPECT_FALSE(PeerNames(std::string("smartctl-") + type + "-sd").empty())
            << "the guest ran no smartctl -d " << type << " on the gadget of " << file;
      }
    }
  }
}

TEST_F(BridgePeers, NvmeBridgeGadgetsAgreeWithSmartctl) {
  for (const std::string& name : PeerNames("smartctl-snt")) {
    SCOPED_TRACE(name);
    const json smartctl = Peer(name);
    ExpectAllRead(smartctl);
    if (!smartctl.is_object()) continue;
    const json drive = ZentrovaNvme(smartctl["serial_number"]);
    ASSERT_FALSE(drive.is_null()) << "Zentrova found no NVMe drive with smartctl's serial "
                                  << smartctl["serial_number"] << ": "
                                  << guest_.value("nvme", json()).dump(1);
    EXPECT_EQ(drive["model"], smartctl["model_name"]);
    EXPECT_EQ(drive["firmware"], smartctl["firmware_version"]);
    char vendor[8];
    std::snprintf(vendor, sizeof vendor, "%04X",
                  static_cast<unsigned>(Count(smartctl["nvme_pci_vendor"]["id"])));
    EXPECT_EQ(drive["pciVendorId"], vendor);
    EXPECT_EQ(drive["namespaceBytes"], smartctl["user_capacity"]["bytes"]) << "capacity";

    const json& log = smartctl["nvme_smart_health_information_log"];
    const json params = MachineParams(smartctl["serial_number"]);
    for (const NvmeFigure& f : kNvmeHealth) {
      EXPECT_EQ(Count(drive["health"][f.zentrova]), Count(log[f.smartctl]))
          << f.zentrova << " against smartctl's " << f.smartctl;
      if (params.is_object() && params.contains(f.param)) {
        EXPECT_EQ(Count(drive["health"][f.zentrova]), Count(params[f.param]))
            << f.zentrova << " against the machine file's " << f.param;
      }
    }
    EXPECT_EQ(Count(log["temperature"]), Count(smartctl["temperature"]["current"]));
    if (params.is_object()) {
      EXPECT_EQ(drive["model"], params.value("model", ""));
      EXPECT_EQ(drive["firmware"], params.value("firmware", ""));
    }
  }
}

// A reading of a SATA solid-state disk's row as a number ("410 times").
std::uint64_t Leading(const json& text) { return std::stoull(text.get<std::string>()); }

// Where Zentrova's SATA 3 layout reads each figure, by the attribute that
// sits there on the served disk, and how many raw bytes it reads.
struct SataFigure {
  Field field;
  int attribute;
  int rawBytes;
};

constexpr SataFigure kSataFigures[] = {
    {Field::PowerOnHours, 9, 4},   {Field::PowerCycles, 12, 4},  {Field::Temperature, 194, 2},
    {Field::HostWritesGb, 241, 4}, {Field::HostReadsGb, 242, 4},
};

const json* Attribute(const json& smartctl, int id) {
  for (const json& a : smartctl["ata_smart_attributes"]["table"]) {
    if (a["id"] == id) return &a;
  }
  return nullptr;
}

TEST_F(BridgePeers, SataEnclosureAgreesWithSmartctl) {
  for (const std::string& name : PeerNames("smartctl-sat-")) {
    SCOPED_TRACE(name);
    const json smartctl = Peer(name);
    ExpectAllRead(smartctl);
    if (!smartctl.is_object()) continue;
    std::string letter;
    const json disk = ZentrovaBridgedSata(smartctl["serial_number"], letter);
    ASSERT_FALSE(disk.is_null()) << "Zentrova found no bridged SATA disk with smartctl's serial "
                                 << smartctl["serial_number"] << ": "
                                 << guest_.value("bridgedSata", json()).dump(1);
    EXPECT_EQ(disk["model"], smartctl["model_name"]);
    EXPECT_EQ(disk["firmware"], smartctl["firmware_version"]);
    EXPECT_EQ(smartctl["smart_status"]["passed"], true) << Messages(smartctl);

    const json row = RowWith(guest_, {{Field::DriveLetter, letter}});
    ASSERT_FALSE(row.is_null());
    ASSERT_EQ(row[Field::SataGeneration], "SATA 3") << "the figures below are the SATA 3 layout's";
    for (const SataFigure& f : kSataFigures) {
      const json* attribute = Attribute(smartctl, f.attribute);
      ASSERT_NE(attribute, nullptr) << "smartctl shows no attribute " << f.attribute;
      const std::uint64_t mask = (std::uint64_t{1} << (8 * f.rawBytes)) - 1;
      EXPECT_EQ(Leading(row[f.field]), Count((*attribute)["raw"]["value"]) & mask)
          << "field " << f.field << " against attribute " << f.attribute;
    }
    EXPECT_EQ(Leading(row[Field::PowerOnHours]), Count(smartctl["power_on_time"]["hours"]));
    EXPECT_EQ(Leading(row[Field::PowerCycles]), Count(smartctl["power_cycle_count"]));
    EXPECT_EQ(Leading(row[Field::Temperature]), Count(smartctl["temperature"]["current"]));
  }
}

// What hdparm -I prints of a disk's identity and size.
struct HdparmIdentity {
  std::string model, serial, firmware;
  std::uint64_t sectors = 0;
};

std::string Line(const std::string& text, const char* label) {
  const std::regex pattern(std::string("\\n\\s*") + label + ":\\s*([^\\n]*?)\\s*\\n");
  std::smatch match;
  return std::regex_search(text, match, pattern) ? match[1].str() : std::string();
}

HdparmIdentity ReadHdparm(const std::string& text) {
  HdparmIdentity id{Line(text, "Model Number"), Line(text, "Serial Number"),
                    Line(text, "Firmware Revision")};
  std::string sectors = Line(text, "LBA48  user addressable sectors");
  if (sectors.empty()) sectors = Line(text, "LBA    user addressable sectors");
  if (!sectors.empty()) id.sectors = std::stoull(sectors);
  return id;
}

constexpr std::uint64_t kSectorBytes = 512;

TEST_F(BridgePeers, SataDisksAgreeWithHdparm) {
  int disks = 0;
  for (const std::string& name : PeerNames("hdparm-")) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PeerStatus(name).value_or(-1), 0) << PeerText(name);
    const HdparmIdentity id = ReadHdparm(PeerText(name));
    ASSERT_FALSE(id.serial.empty()) << "hdparm printed no identity:\n" << PeerText(name);
    EXPECT_NE(id.sectors, 0u) << "hdparm printed no capacity:\n" << PeerText(name);
    ++disks;
    const json row = RowWith(guest_, {{Field::SerialNumber, id.serial}});
    ASSERT_FALSE(row.is_null()) << "Zentrova shows no disk with hdparm's serial " << id.serial;
    EXPECT_EQ(row[Field::FriendlyName], id.model);
    EXPECT_EQ(row[Field::SsdFirmware], id.firmware);

    // smartctl's capacity of the same device, read through the same path.
    const std::string device = name.substr(std::string("hdparm-").size());
    for (const std::string& peer : {"smartctl-" + device, "smartctl-sat-" + device}) {
      const json smartctl = Peer(peer);
      if (!smartctl.is_object()) continue;
      ASSERT_TRUE(smartctl.contains("user_capacity")) << peer << " shows no capacity";
      EXPECT_EQ(id.sectors * kSectorBytes, Count(smartctl["user_capacity"]["bytes"]))
          << "capacity against " << peer;
    }
  }
  // QEMU's two AHCI disks and the SATA enclosure's gadget.
  EXPECT_GE(disks, 3);
}

}  // namespace
}  // namespace zentrova::vm
