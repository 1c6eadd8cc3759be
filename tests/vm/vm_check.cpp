// Checks the result of `zentrova --json` inside the QEMU guest (the file
// named by ZENTROVA_VM_RESULT, written by scripts/test-vm): the USB gadgets
// served from machine files are recognised as the simulated run of the same
// file recognises them, with the same commands; the SATA SSD and QEMU's USB
// disk are identified through the real storage stack.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "core/drive_table.h"

namespace zentrova::vm {
namespace {

using core::Field;
using nlohmann::json;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

json Guest() {
  std::ifstream in(Env("ZENTROVA_VM_RESULT"));
  if (!in) return json::object();
  return json::parse(in, nullptr, false);
}

json Simulated(const std::string& machine) {
  std::ostringstream out, err;
  const int code = app::RunZentrova({"--machine", machine, "--json"}, out, err);
  EXPECT_EQ(code, 0) << err.str();
  return json::parse(out.str());
}

// The row whose field has that text, or null.
json RowWith(const json& result, Field field, const std::string& text) {
  for (const auto& [index, row] : result["table"].items()) {
    if (row[field] == text) return row;
  }
  return nullptr;
}

// The commands sent to one drive, without the drive letter (the guest
// gives letters of its own).
json CommandsOf(const json& result, const std::string& letter) {
  json out = json::array();
  for (json c : result["commands"]) {
    if (c["drive"] != letter) continue;
    c.erase("drive");
    out.push_back(c);
  }
  return out;
}

class RealKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    guest_ = Guest();
    ASSERT_TRUE(guest_.is_object() && guest_.contains("table"))
        << "no guest result in ZENTROVA_VM_RESULT; run scripts/test-vm";
  }
  json guest_;
};

struct GadgetCase {
  const char* machine;
  const char* vid;
  const char* controllerVendor;
  const char* controllerModel;
};

// A flash count as a report shows it: "0" reads "1".
std::string CountShown(const json& count) {
  const std::string text = count.get<std::string>();
  return text == "0" ? "1" : text;
}

TEST_F(RealKernel, GadgetsAreRecognisedAsInTheSimulatedRunWithTheSameCommands) {
  const GadgetCase cases[] = {
      {"phison-flash.json", "13FE", "Phison", "PS2251-03"},
      {"smi-flash.json", "090C", "SMI", "SM3257AA"},
  };
  // What the kernel's view and the machine file both know; capacity,
  // partition, file system (the gadget's small image) and the controller's
  // instance differ by design.
  const Field shared[] = {Field::VidText,
                          Field::PidText,
                          Field::SerialNumber,
                          Field::ProductString,
                          Field::RevisionString,
                          Field::VendorString,
                          Field::FriendlyName,
                          Field::MaxPower,
                          Field::ControllerVendor,
                          Field::ControllerModel,
                          Field::ControllerFirmware,
                          Field::FirmwareDate,
                          Field::FlashId,
                          Field::MpInfo,
                          Field::UsbVersion};
  for (const GadgetCase& c : cases) {
    SCOPED_TRACE(c.machine);
    const json simulated =
        Simulated(std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/machines/" + c.machine);
    ASSERT_EQ(simulated["table"].size(), 1u);
    const json expected = simulated["table"].begin().value();
    const json row = RowWith(guest_, Field::VidText, c.vid);
    ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
    EXPECT_EQ(row[Field::ControllerVendor], c.controllerVendor);
    EXPECT_EQ(row[Field::ControllerModel], c.controllerModel);
    for (const Field f : shared) EXPECT_EQ(row[f], expected[f]) << "field " << f;
    // A report shows a count of 0 as 1 and keeps it so in the row; which
    // rows were reported differs between the two runs, so 0 and 1 are
    // the same count here.
    for (const Field f : {Field::FlashCount1, Field::FlashCount2}) {
      EXPECT_EQ(CountShown(row[f]), CountShown(expected[f])) << "field " << f;
    }
    // VID, PID, bcdDevice, strings, serial and power as the USB walk reads them.
    ASSERT_EQ(simulated["usbDevices"].size(), 1u);
    EXPECT_NE(std::find(guest_["usbDevices"].begin(), guest_["usbDevices"].end(),
                        simulated["usbDevices"][0]),
              guest_["usbDevices"].end())
        << guest_["usbDevices"].dump(1);
    EXPECT_EQ(CommandsOf(guest_, row[Field::DriveLetter]),
              CommandsOf(simulated, expected[Field::DriveLetter]));
  }
}

TEST_F(RealKernel, SataSsdIsIdentifiedThroughAtaPassThrough) {
  const json row = RowWith(guest_, Field::SerialNumber, Env("ZENTROVA_VM_SSD_SERIAL"));
  ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
  EXPECT_EQ(row[Field::FriendlyName], Env("ZENTROVA_VM_SSD_MODEL"));
  EXPECT_EQ(row[Field::SsdFirmware], Env("ZENTROVA_VM_SSD_FIRMWARE"));
  const std::string features = row[Field::AtaFeatures];
  for (const char* feature : {"S.M.A.R.T", "48bit LBA", "TRIM", "NCQ"}) {
    EXPECT_NE(features.find(feature), std::string::npos) << features;
  }
  // QEMU's ICH9 AHCI controller.
  EXPECT_TRUE(
      row[Field::ControllerInstanceId].get<std::string>().starts_with("PCI\\VEN_8086&DEV_2922&"));
  const json commands = CommandsOf(guest_, row[Field::DriveLetter]);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0]["taskFile"], "00 00 00 00 00 A0 EC");  // IDENTIFY DEVICE
  EXPECT_EQ(commands[0]["result"], "ok");
}

TEST_F(RealKernel, QemuUsbDiskBehindTheHubIsAUsbDrive) {
  const json row = RowWith(guest_, Field::VidText, "46F4");
  ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
  EXPECT_EQ(row[Field::PidText], "0001");
  EXPECT_EQ(row[Field::SerialNumber], "QM00001");
  EXPECT_EQ(row[Field::VendorString], "QEMU");
}

}  // namespace
}  // namespace zentrova::vm
