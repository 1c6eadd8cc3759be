// The built-in disks of the guest (scripts/test-vm) are identified through
// the real storage stack: the SATA SSD and hard disk on QEMU's AHCI
// controller, with the values the script gives QEMU, the NVMe drive and
// QEMU's USB disk behind a hub. The gadgets and the peers are checked in gadget_check.cpp
// and peer_check.cpp.

#include <gtest/gtest.h>

#include <algorithm>

#include "guest_test.h"
#include "vm_result.h"

namespace zentrova::vm {
namespace {

using core::Field;

// The size of the NVMe drive's image (scripts/test-vm).
constexpr std::uint64_t kNvmeImageBytes = 64 * 1024 * 1024;

using BuiltInDisks = GuestTest;

struct SataDisk {
  const char* what;  // the prefix of the script's variables
};

TEST_F(BuiltInDisks, SataDisksAreIdentifiedThroughAtaPassThrough) {
  for (const SataDisk disk : {SataDisk{"SSD"}, SataDisk{"HDD"}}) {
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
    // Every SATA disk's health is read, a hard disk's too: S.M.A.R.T.
    // READ DATA next, and READ THRESHOLDS (an SSD's after its own commands).
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[1]["taskFile"], "D0 01 01 4F C2 B0 B0");
    EXPECT_EQ(commands[1]["result"], "ok");
    const bool thresholds = std::any_of(commands.begin(), commands.end(), [](const json& c) {
      return c["taskFile"] == "D1 01 01 4F C2 B0 B0" && c["result"] == "ok";
    });
    EXPECT_TRUE(thresholds) << commands.dump(1);
  }
}

TEST_F(BuiltInDisks, NvmeDriveIsReadThroughTheAdminPassThrough) {
  const json row = RowWith(guest_, {{Field::SerialNumber, Env("ZENTROVA_VM_NVME_SERIAL")}});
  ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
  const std::string letter = row[Field::DriveLetter];
  ASSERT_TRUE(guest_.contains("nvme") && guest_["nvme"].contains(letter));
  const json& drive = guest_["nvme"][letter];
  EXPECT_TRUE(drive["bridge"].is_null());
  // QEMU's controller: Red Hat's PCI vendor ID, named through pci.ids.
  EXPECT_EQ(drive["pciVendorId"], "1B36");
  EXPECT_EQ(drive["vendorName"], "Red Hat, Inc.");
  // What each admin command gave: the identity (Identify Controller), the
  // namespace's size, the image QEMU serves (Identify Namespace), and the
  // health (the SMART / Health log; its figures are checked against the
  // peers). Only the simulated machine records NVMe commands.
  EXPECT_EQ(drive["serial"], Env("ZENTROVA_VM_NVME_SERIAL"));
  EXPECT_EQ(drive["namespaceBytes"], kNvmeImageBytes);
  EXPECT_TRUE(drive["health"].is_object());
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
