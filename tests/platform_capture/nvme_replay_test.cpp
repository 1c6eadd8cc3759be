// An NVMe drive recorded through RecordingPlatform replays the same
// identity, namespace, health log, link and vendor name.

#include <gtest/gtest.h>

#include "nvme/nvme_inspection.h"
#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "support/machine.h"

namespace zentrova::platform::capture {
namespace {

// Drive C: is served by the "nvme-ssd" responder with the given parameters and PCIe link.
// pciVendors maps a vendor id to the name that PciVendorName looks up.
constexpr const char* kMachine = R"({
  "drives": [ { "root": "C:\\", "descriptor": { "busType": 17 },
                "deviceNumber": { "deviceType": 7, "deviceNumber": 0, "partitionNumber": 1 },
                "device": "nvme" } ],
  "devices": { "nvme": { "responder": "nvme-ssd",
                         "params": { "serial": "SER1", "powerCycles": 12, "dataUnitsRead": 5000 },
                         "pcieLink": { "generation": 3, "width": 4 } } },
  "pciVendors": { "144D": "Samsung Electronics Co Ltd" }
})";

struct Found {
  std::optional<nvme::NvmeDrive> drive;
  std::optional<PcieLink> link;
  std::optional<std::string> vendor;
};

// Lists the drives first, then opens C:. It reads the drive through the direct sender, the
// controller link, and, only when the drive was read, the vendor name of its identity's vendor id.
Found Inspect(Platform& platform) {
  platform.LogicalDriveStrings();
  const Handle h = platform.Open("\\\\.\\C:", Access::kReadWrite);
  Found found;
  found.drive = nvme::ReadNvmeDrive(nvme::DirectSender(platform, h));
  found.link = platform.ControllerLink(h);
  if (found.drive) found.vendor = platform.PciVendorName(found.drive->identity.vendorId);
  platform.Close(h);
  return found;
}

TEST(NvmeReplay, TheCaptureAnswersAsTheDriveDid) {
  auto original = testing::MachineFromText(kMachine);
  RecordingPlatform recorder(*original);
  const Found live = Inspect(recorder);
  ASSERT_TRUE(live.drive);
  ASSERT_TRUE(live.drive->health);
  EXPECT_EQ(live.drive->health->powerCycles, 12u);

  // The captured machine is written as JSON text and read back as a new simulated machine. Both
  // runs must give equal results, and the file text is printed if the drive cannot be read.
  const std::string file = MachineJson(recorder.Captured()).dump(2);
  auto replay = testing::MachineFromText(file);
  const Found again = Inspect(*replay);
  ASSERT_TRUE(again.drive) << file;
  EXPECT_EQ(again.drive, live.drive);
  EXPECT_EQ(again.link, live.link);
  EXPECT_EQ(again.vendor, "Samsung Electronics Co Ltd");
}

}  // namespace
}  // namespace zentrova::platform::capture
