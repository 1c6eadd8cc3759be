// Zentrova's figures agree with those of Debian's smartctl and nvme
// (nvme-cli), run in the guest on the same devices: QEMU's NVMe drive and
// its SATA solid-state and hard disks.
//
// QEMU gives zeros for several NVMe counts (power cycles, unsafe
// shutdowns, media errors, percentage used; power-on hours while the guest
// runs less than an hour; data written, as nothing writes to the drive);
// they are compared all the same. Its temperature (323 K) and data read
// (the kernel's and Zentrova's reads) are not zero.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ata/identify_data.h"
#include "guest_test.h"
#include "vm_result.h"

namespace zentrova::vm {
namespace {

using core::Field;

constexpr int kKelvinOffset = 273;
constexpr double kDataUnitBytes = 512000.0;
constexpr double kBytesPerGb = 1e9;

std::string Hex4(std::uint64_t value) {
  char text[sizeof("FFFF")];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

// Data units (of 512,000 bytes) in GB, as a report writes them.
double Gb(std::uint64_t units) { return static_cast<double>(units) * kDataUnitBytes / kBytesPerGb; }

std::string GbText(std::uint64_t units) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Gb(units));
  return text;
}

// One drive's NVMe figures as a peer reports them, under the names of
// Zentrova's `nvme` output (identity at the top, counts in `health`).
json FromNvmeCli(const json& idCtrl, const json& smartLog) {
  return {{"model", Trimmed(idCtrl["mn"])},
          {"serial", Trimmed(idCtrl["sn"])},
          {"firmware", Trimmed(idCtrl["fr"])},
          {"pciVendorId", Hex4(Count(idCtrl["vid"]))},
          {"health",
           {{"temperatureCelsius", Count(smartLog["temperature"]) - kKelvinOffset},
            {"powerCycles", Count(smartLog["power_cycles"])},
            {"powerOnHours", Count(smartLog["power_on_hours"])},
            {"dataUnitsRead", Count(smartLog["data_units_read"])},
            {"dataUnitsWritten", Count(smartLog["data_units_written"])},
            {"percentageUsed", Count(smartLog["percent_used"])},
            {"availableSparePercent", Count(smartLog["avail_spare"])},
            {"unsafeShutdowns", Count(smartLog["unsafe_shutdowns"])},
            {"mediaErrors", Count(smartLog["media_errors"])}}}};
}

json FromSmartctl(const json& s) {
  const json& log = s["nvme_smart_health_information_log"];
  return {{"model", s["model_name"]},
          {"serial", s["serial_number"]},
          {"firmware", s["firmware_version"]},
          {"pciVendorId", Hex4(Count(s["nvme_pci_vendor"]["id"]))},
          {"health",
           {{"temperatureCelsius", Count(log["temperature"])},
            {"powerCycles", Count(log["power_cycles"])},
            {"powerOnHours", Count(log["power_on_hours"])},
            {"dataUnitsRead", Count(log["data_units_read"])},
            {"dataUnitsWritten", Count(log["data_units_written"])},
            {"percentageUsed", Count(log["percentage_used"])},
            {"availableSparePercent", Count(log["available_spare"])},
            {"unsafeShutdowns", Count(log["unsafe_shutdowns"])},
            {"mediaErrors", Count(log["media_errors"])}}}};
}

class Peers : public GuestTest {
 protected:
  // Zentrova's NVMe findings with that serial, with their drive letter.
  std::pair<std::string, json> ZentrovaNvme(const std::string& serial) const {
    if (guest_.contains("nvme")) {
      for (const auto& [letter, drive] : guest_["nvme"].items()) {
        if (drive["serial"] == serial) return {letter, drive};
      }
    }
    return {"", nullptr};
  }
};

// Data read grows while Zentrova runs (it reads partition tables and file
// systems), so its count lies between the reading taken before it and the
// peer's reading after it; every other figure is equal.
void ExpectSameNvmeFigures(const json& zentrova, const json& peer, std::uint64_t readBefore) {
  for (const char* key : {"model", "serial", "firmware", "pciVendorId"}) {
    EXPECT_EQ(zentrova[key], peer[key]) << key;
  }
  for (const auto& [key, value] : peer["health"].items()) {
    if (key == "dataUnitsRead") continue;
    EXPECT_EQ(zentrova["health"][key], value) << key;
  }
  const std::uint64_t read = zentrova["health"]["dataUnitsRead"];
  EXPECT_GE(read, readBefore);
  EXPECT_LE(read, Count(peer["health"]["dataUnitsRead"]));
}

// The link ("PCIe Gen N xW") comes from sysfs; neither peer reports it, so
// it is not compared here.
TEST_F(Peers, NvmeDriveAgreesWithNvmeCliAndSmartctl) {
  const std::vector<std::string> controllers = PeerNames("nvme-id-ctrl-");
  ASSERT_FALSE(controllers.empty()) << "the guest ran nvme on no NVMe controller";
  for (const std::string& name : controllers) {
    const std::string device = name.substr(std::string("nvme-id-ctrl-").size());
    SCOPED_TRACE(device);
    const json idCtrl = Peer(name);
    const json smartLog = Peer("nvme-smart-log-" + device);
    const json before = Peer("nvme-smart-log-before-" + device);
    const json smartctl = Peer("smartctl-" + device);
    ASSERT_TRUE(idCtrl.is_object() && smartLog.is_object() && before.is_object() &&
                smartctl.is_object());
    const json cli = FromNvmeCli(idCtrl, smartLog);
    const auto [letter, drive] = ZentrovaNvme(cli["serial"]);
    ASSERT_FALSE(drive.is_null()) << guest_.value("nvme", json()).dump(1);
    const std::uint64_t readBefore = Count(before["data_units_read"]);
    {
      SCOPED_TRACE("nvme-cli");
      ExpectSameNvmeFigures(drive, cli, readBefore);
    }
    {
      SCOPED_TRACE("smartctl");
      ExpectSameNvmeFigures(drive, FromSmartctl(smartctl), readBefore);
    }

    // The row a report shows: the same figures, data in GB of 512,000-byte
    // units.
    const json& health = drive["health"];
    const json row = RowWith(guest_, {{Field::DriveLetter, letter}});
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row[Field::SerialNumber], cli["serial"]);
    EXPECT_EQ(row[Field::FriendlyName], cli["model"]);
    EXPECT_EQ(row[Field::SsdFirmware], cli["firmware"]);
    EXPECT_EQ(row[Field::Temperature], cli["health"]["temperatureCelsius"].dump());
    EXPECT_EQ(row[Field::PowerCycles], std::to_string(Count(cli["health"]["powerCycles"])));
    EXPECT_EQ(row[Field::PowerOnHours], std::to_string(Count(cli["health"]["powerOnHours"])));
    const std::uint64_t read = health["dataUnitsRead"];
    const std::uint64_t written = Count(cli["health"]["dataUnitsWritten"]);
    EXPECT_EQ(row[Field::HostReadsGb], GbText(read));
    EXPECT_EQ(row[Field::HostWritesGb], GbText(written));
    EXPECT_DOUBLE_EQ(health["hostReadsGB"].get<double>(), Gb(read));
    EXPECT_DOUBLE_EQ(health["hostWritesGB"].get<double>(), Gb(written));
  }
}

// The SATA generation from the fastest interface speed IDENTIFY announces.
std::string SataGeneration(const json& smartctl) {
  if (!smartctl.contains("interface_speed")) return {};
  switch (Count(smartctl["interface_speed"]["max"]["units_per_second"])) {
    case 15:
      return ata::kSata1Text;
    case 30:
      return "SATA 2";
    case 60:
      return "SATA 3";
  }
  return "?";
}

// What a solid-state disk's row shows as its temperature when the SATA
// generation chooses no layout of health readings: raw bytes 5 and 4 of
// the S.M.A.R.T. attribute slot 12 in hex, "0000" for an empty slot.
// smartctl lists the attributes in slot order without the empty slots;
// QEMU fills the slots from the first without a gap, so the entry at
// index 12 is slot 12.
std::string Slot12TemperatureHex(const json& smartctl) {
  constexpr std::size_t kSlot = 12;
  constexpr int kRawByte4Shift = 32;
  const json& table = smartctl["ata_smart_attributes"]["table"];
  if (table.size() <= kSlot) return "0000";
  return Hex4(Count(table[kSlot]["raw"]["value"]) >> kRawByte4Shift);
}

// Zentrova reads the power cycles, power-on hours, host reads and writes
// of a SATA solid-state disk only at the fixed places of its SATA
// generation's layout; QEMU's disks announce no generation (IDENTIFY word
// 76 carries the NCQ bit alone), so Zentrova shows none of these and they
// cannot be compared. smartctl's own temperature comes from attribute 190
// or 194 wherever it sits, which Zentrova does not look for; what is
// compared is the field Zentrova does read (slot 12, empty under QEMU, so
// both read zero). A hard disk gets no S.M.A.R.T. read at all.
TEST_F(Peers, SataDisksAgreeWithSmartctl) {
  int disks = 0;
  for (const std::string& name : PeerNames("smartctl-sd")) {
    SCOPED_TRACE(name);
    const json smartctl = Peer(name);
    ASSERT_TRUE(smartctl.is_object());
    if (smartctl["device"]["protocol"] != "ATA") continue;
    ++disks;
    const json row = RowWith(guest_, {{Field::SerialNumber, smartctl["serial_number"]}});
    ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
    EXPECT_EQ(row[Field::FriendlyName], smartctl["model_name"]);
    EXPECT_EQ(row[Field::SsdFirmware], smartctl["firmware_version"]);
    EXPECT_EQ(row[Field::SataGeneration], SataGeneration(smartctl));
    const bool solidState = smartctl["rotation_rate"] == 0;
    if (solidState && row[Field::SataGeneration] == "") {
      EXPECT_EQ(row[Field::Temperature], Slot12TemperatureHex(smartctl));
    }
    if (!solidState) {
      for (const Field f : {Field::Temperature, Field::PowerCycles, Field::PowerOnHours}) {
        EXPECT_EQ(row[f], "") << "field " << f;
      }
    }
  }
  // The SSD and the hard disk scripts/test-vm gives the guest.
  EXPECT_EQ(disks, 2);
}

}  // namespace
}  // namespace zentrova::vm
