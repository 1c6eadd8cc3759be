// Each USB gadget the guest served from a machine file is seen through the
// real kernel as the simulated run of the same file sees it: the same row,
// the same USB device, the same commands and, for an NVMe enclosure, the
// same NVMe identity and health. Nothing here names a machine file: a new
// file in tests/vm/machines is checked as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "drive_responder.h"
#include "guest_test.h"
#include "vm_result.h"

namespace zentrova::vm {
namespace {

using core::Field;

// What differs between a gadget and its machine file by design: the drive
// letter, the capacity, partition, boot flag and file system of the
// gadget's own small image, the instance ID of the guest's USB tree, and
// the flash lines a report writes into the row (the two runs report
// different rows).
constexpr Field kDiffersByDesign[] = {
    Field::DriveLetter, Field::VolumeSizeMb, Field::CapacityMb,           Field::PartitionOffset,
    Field::BootFlag,    Field::FileSystem,   Field::ControllerInstanceId, Field::FlashVendorLine};

// A report shows a flash count of 0 as 1 and keeps it so in the row; which
// rows were reported differs between the two runs, so 0 and 1 are the same
// count here.
constexpr Field kFlashCounts[] = {Field::FlashCount1, Field::FlashCount2};

std::string CountShown(const json& count) {
  const std::string text = count.get<std::string>();
  return text == "0" ? "1" : text;
}

// Fields that only a finding fills: a flash controller, the identity of
// an ATA disk behind a bridge.
constexpr Field kFindings[] = {Field::ControllerVendor, Field::SsdFirmware, Field::AtaFeatures};

bool Recognised(const json& row) {
  return std::any_of(std::begin(kFindings), std::end(kFindings),
                     [&row](Field f) { return !row[f].get<std::string>().empty(); });
}

bool Among(Field f, std::span<const Field> fields) {
  return std::find(fields.begin(), fields.end(), f) != fields.end();
}

void ExpectSameRow(const json& row, const json& expected) {
  for (std::size_t f = 0; f < core::kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    if (Among(field, kDiffersByDesign)) continue;
    if (Among(field, kFlashCounts)) {
      EXPECT_EQ(CountShown(row[f]), CountShown(expected[f])) << "field " << f;
    } else {
      EXPECT_EQ(row[f], expected[f]) << "field " << f;
    }
  }
}

std::vector<std::uint8_t> CdbBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  for (unsigned byte = 0; in >> std::hex >> byte;) bytes.push_back(static_cast<std::uint8_t>(byte));
  return bytes;
}

DataPhase PhaseOf(const json& record) {
  if (record["direction"] == "in") return DataPhase::kIn;
  if (record["direction"] == "out") return DataPhase::kOut;
  return DataPhase::kNone;
}

// SG_IO carries no CDB shorter than this; the simulated machine takes any.
constexpr std::size_t kShortestCdbOnLinux = 6;

// A command record as both runs agree on it. The gadget answers the
// commands the kernel needs (INQUIRY, READ CAPACITY, ...) from its own
// image when the device has no rule for them, where the simulated run gets
// the device's own answer, and the guest's kernel refuses a CDB shorter
// than 6 bytes: of such a command only what Zentrova sent is compared. The
// time a command took is the real device's in the guest and the virtual
// clock's in the simulated run: it is never compared.
json Comparable(json record, const DriveResponder& gadget) {
  record.erase("elapsedMs");
  if (record["kind"] != "scsi") return record;
  const auto cdb = CdbBytes(record["cdb"]);
  if (cdb.size() < kShortestCdbOnLinux ||
      gadget.AnswersFromImage(cdb, PhaseOf(record), record["transfer"])) {
    for (const char* outcome : {"result", "reason", "transferred"}) record.erase(outcome);
  }
  return record;
}

json ComparableCommands(const json& result, const std::string& letter,
                        const DriveResponder& gadget) {
  json out = json::array();
  for (const json& record : CommandsOf(result, "commands", letter)) {
    out.push_back(Comparable(record, gadget));
  }
  return out;
}

using Gadgets = GuestTest;

TEST_F(Gadgets, AreSeenAsInTheSimulatedRun) {
  const std::vector<std::string> machines = MachineFiles();
  ASSERT_FALSE(machines.empty());
  for (const std::string& machine : machines) {
    SCOPED_TRACE(machine);
    const json simulated = SimulatedRun(machine);
    ASSERT_EQ(simulated["table"].size(), 1u) << "a gadget machine file has one USB drive";
    const json expected = simulated["table"].begin().value();
    const std::string letter = expected[Field::DriveLetter];
    const bool nvme = simulated.contains("nvme") && simulated["nvme"].contains(letter);
    // A file whose drive the simulated run recognises as nothing (no flash
    // controller, no ATA or NVMe disk behind a bridge) would compare two
    // empty rows.
    ASSERT_TRUE(nvme || Recognised(expected))
        << "the simulated run recognises nothing on the drive";

    const json row = RowWith(guest_, {{Field::VidText, expected[Field::VidText]},
                                      {Field::PidText, expected[Field::PidText]},
                                      {Field::SerialNumber, expected[Field::SerialNumber]}});
    ASSERT_FALSE(row.is_null()) << guest_["table"].dump(1);
    ExpectSameRow(row, expected);
    const std::string guestLetter = row[Field::DriveLetter];

    // VID, PID, bcdDevice, strings, serial and power as the USB walk reads them.
    ASSERT_EQ(simulated["usbDevices"].size(), 1u);
    const json& usb = guest_["usbDevices"];
    EXPECT_NE(std::find(usb.begin(), usb.end(), simulated["usbDevices"][0]), usb.end())
        << usb.dump(1);
    const DriveResponder gadget(machine);
    EXPECT_EQ(ComparableCommands(guest_, guestLetter, gadget),
              ComparableCommands(simulated, letter, gadget));
    if (nvme) {
      ASSERT_TRUE(guest_.contains("nvme") && guest_["nvme"].contains(guestLetter));
      // The vendor's name is looked up on the computer (the guest's pci.ids,
      // a machine file's pciVendors), not read from the drive.
      json found = guest_["nvme"][guestLetter], expectedNvme = simulated["nvme"][letter];
      found.erase("vendorName");
      expectedNvme.erase("vendorName");
      EXPECT_EQ(found, expectedNvme);
    }
  }
}

}  // namespace
}  // namespace zentrova::vm
