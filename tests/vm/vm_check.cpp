// The built-in disks of the guest (scripts/test-vm) are identified through
// the real storage stack: the SATA SSD and hard disk on QEMU's AHCI
// controller, with the values the script gives QEMU, and QEMU's USB disk
// behind a hub. The gadgets and the peers are checked in gadget_check.cpp
// and peer_check.cpp.

#include <gtest/gtest.h>

#include "vm_result.h"

namespace zentrova::vm {
namespace {

using core::Field;

class BuiltInDisks : public ::testing::Test {
 protected:
  void SetUp() override {
    guest_ = GuestResult();
    ASSERT_TRUE(guest_.contains("table"))
        << "no guest result in ZENTROVA_VM_RESULT; run scripts/test-vm";
  }
  json guest_;
};

struct SataDisk {
  const char* what;  // the prefix of the script's variables
  bool solidState;
};

TEST_F(BuiltInDisks, SataDisksAreIdentifiedThroughAtaPassThrough) {
  for (const SataDisk disk : {SataDisk{"SSD", true}, SataDisk{"HDD", false}}) {
    SCOPED_TRACE(disk.what);
    const auto env = [&disk](const char* value) {
      return Env(("ZENTROVA_VM_" + std::string(disk.what) + "_" + value).c_str());
    };
    const json row = RowWith(guest_, {{Field::SerialNumber, env("SERIAL")}});
    ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
    EXPECT_EQ(row[Field::FriendlyName], env("MODEL"));
    EXPECT_EQ(row[Field::SsdFirmware], env("FIRMWARE"));
    const std::string features = row[Field::AtaFeatures];
    for (const char* feature : {"S.M.A.R.T", "48bit LBA", "NCQ"}) {
      EXPECT_NE(features.find(feature), std::string::npos) << features;
    }
    // QEMU's ICH9 AHCI controller.
    EXPECT_TRUE(
        row[Field::ControllerInstanceId].get<std::string>().starts_with("PCI\\VEN_8086&DEV_2922&"));
    const json commands = CommandsOf(guest_, "commands", row[Field::DriveLetter]);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0]["taskFile"], "00 00 00 00 00 A0 EC");  // IDENTIFY DEVICE
    EXPECT_EQ(commands[0]["result"], "ok");
    // A solid-state disk's health is read (S.M.A.R.T. READ DATA next); a
    // hard disk gets IDENTIFY alone.
    if (disk.solidState) {
      ASSERT_GE(commands.size(), 2u);
      EXPECT_EQ(commands[1]["taskFile"], "D0 01 01 4F C2 B0 B0");
      EXPECT_EQ(commands[1]["result"], "ok");
    } else {
      EXPECT_EQ(commands.size(), 1u) << commands.dump(1);
    }
  }
}

TEST_F(BuiltInDisks, QemuUsbDiskBehindTheHubIsAUsbDrive) {
  const json row = RowWith(guest_, {{Field::VidText, "46F4"}});
  ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
  EXPECT_EQ(row[Field::PidText], "0001");
  EXPECT_EQ(row[Field::SerialNumber], "QM00001");
  EXPECT_EQ(row[Field::VendorString], "QEMU");
}

}  // namespace
}  // namespace zentrova::vm
