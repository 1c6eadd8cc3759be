// The device list refresh and device changes, driven through a simulated
// machine: the list, pruning, removal of a device with two letters, the
// USB values taken from the USB walk, arrivals and ignored notifications.

#include <gtest/gtest.h>

#include "dialog_harness.h"

namespace zentrova::ui {
namespace {

// Builds a removal-complete notice for one volume. The unit mask has bit 0 for A, so E gives 1u <<
// 4 = 0x10. The ignored-events test passes flags 1 to show that such a removal is not acted on.
constexpr DeviceChange VolumeRemoved(char letter, std::uint32_t flags = 0) {
  return {kDeviceRemoveComplete, kDeviceTypeVolume, 1u << (letter - 'A'), flags};
}

// Both partitions of one flash disk are listed in letter order. The first is selected and named by
// both labels, and the pane holds the stored current report.
TEST(RefreshTest, StartupListsEveryDriveAndReportsTheFirst) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  const Screen screen = h.screen.screen();
  EXPECT_EQ(screen.list, (std::vector<std::string>{
                             "[E:\\] Kingston DataTraveler 3.0 USB Device [7.5G]",
                             "[F:\\] Kingston DataTraveler 3.0 USB Device [1.0G]",
                         }));
  EXPECT_EQ(screen.selected, 0);
  EXPECT_EQ(screen.labels.at(kListCaption).text, "Local devices list(2):");
  EXPECT_EQ(screen.labels.at(kRemoveLabel).text, "Safely Remove(E:)");
  EXPECT_TRUE(screen.labels.at(kRemoveLabel).visible);
  EXPECT_EQ(screen.labels.at(kReportLabel).text, "Report(E:)");
  EXPECT_TRUE(screen.paneShowsReport);
  EXPECT_EQ(h.state.ui.currentReport.Get(), screen.pane);
  // The USB walk's record gives the power and the USB version.
  EXPECT_EQ(h.Row('E')[core::MaxPower], "200");
  EXPECT_EQ(h.Row('E')[core::UsbVersion], "0210");
  EXPECT_NE(screen.pane.find("Protocol        : USB2.0\r\n"), std::string::npos);
  EXPECT_NE(screen.pane.find("Max power       : 200mA\r\n"), std::string::npos);
}

// With only a clock there are no drives: the selection is -1, the pane shows the insert prompt,
// and the stored report stays empty.
TEST(RefreshTest, NoDriveAtAll) {
  DialogHarness h(R"({ "clock": "2012-09-20 15:56:02" })");
  h.Start();
  const Screen screen = h.screen.screen();
  EXPECT_TRUE(screen.list.empty());
  EXPECT_EQ(screen.selected, -1);
  EXPECT_EQ(screen.labels.at(kListCaption).text, "Local devices list(0):");
  EXPECT_EQ(screen.pane, "Please insert a removable storage device!");
  EXPECT_EQ(h.state.ui.currentReport.Get(), "");
}

TEST(RefreshTest, RemovingOneLetterPrunesItAndKeepsTheOther) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  // E leaves the simulated machine before the notice, so only E's row loses its letter and F stays
  // listed. The message label names the removed letter.
  h.machine->RemoveDrive('E');
  h.Notify(VolumeRemoved('E'));
  EXPECT_TRUE(h.Row('E')[core::DriveLetter].empty());
  EXPECT_EQ(h.screen.screen().list,
            (std::vector<std::string>{"[F:\\] Kingston DataTraveler 3.0 USB Device [1.0G]"}));
  EXPECT_EQ(h.screen.screen().labels.at(kMessageLabel).text, "[USB] E:\\ Updated list of devices!");
}

TEST(RefreshTest, RemovalWhileTheLetterIsStillListedTakesTheWholeDevice) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  // Without RemoveDrive the machine still lists E. The whole device goes, taking F with it, the
  // pane falls back to the prompt, and the command count taken here must not grow.
  const std::size_t commands = h.machine->Commands().size();
  h.Notify(VolumeRemoved('E'));  // the drive strings still list E
  EXPECT_TRUE(h.Row('E')[core::DriveLetter].empty());
  EXPECT_TRUE(h.Row('F')[core::DriveLetter].empty());  // same serial number
  EXPECT_TRUE(h.screen.screen().list.empty());
  EXPECT_EQ(h.Pane(), "Please insert a removable storage device!");
  EXPECT_EQ(h.machine->Commands().size(), commands) << "a removal refresh scans nothing";
}

TEST(RefreshTest, MediaAndNetworkVolumesAndOtherEventsAreIgnored) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  // The marker shows that no refresh rewrote the table. The empty message label below shows that
  // none posted a message either.
  h.Row('E')[core::MpInfo] = "marker";
  const std::vector<DeviceChange> ignored = {
      {kDeviceArrival, kDeviceTypeVolume, 1u << ('G' - 'A'), 1},  // media
      {kDeviceArrival, kDeviceTypeVolume, 1u << ('G' - 'A'), 2},  // network
      {kDeviceArrival, 5, 0, 0},                                  // a device interface
      VolumeRemoved('E', 1),
      {0x0007, 0, 0, 0},
  };
  for (const DeviceChange& change : ignored) h.Notify(change);
  EXPECT_EQ(h.Row('E')[core::MpInfo], "marker") << "no refresh touched the table";
  EXPECT_EQ(h.screen.screen().labels.at(kMessageLabel).text, "");
}

TEST(RefreshTest, ArrivalRefreshesSelectsAndReportsTheNewDrive) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  // F is removed before Start so the list begins with one entry. F comes back as partition 2 of
  // device 1, and its arrival selects the new entry at index 1 and reports it.
  h.machine->RemoveDrive('F');
  h.Start();
  ASSERT_EQ(h.screen.screen().list.size(), 1u);
  h.machine->AddDrive(R"({ "root": "F:\\", "driveType": 2, "device": "flash",
      "descriptor": { "busType": 7, "vendor": "Kingston", "product": "DataTraveler 3.0", "revision": "PMAP" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 2 },
      "characteristics": 1, "fileSystem": "NTFS", "totalBytes": 1073741824 })");
  h.Notify({kDeviceArrival, kDeviceTypeVolume, 1u << ('F' - 'A'), 0});
  const Screen screen = h.screen.screen();
  EXPECT_EQ(screen.labels.at(kMessageLabel).text, "[USB] F:\\ Updated list of devices!");
  ASSERT_EQ(screen.list.size(), 2u);
  EXPECT_EQ(screen.selected, 1);
  EXPECT_EQ(screen.labels.at(kRemoveLabel).text, "Safely Remove(F:)");
  EXPECT_NE(screen.pane.find("Logical drive   : F:\\"), std::string::npos);
}

TEST(RefreshTest, OtherDeviceRemovalRunsAFullRefresh) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  h.machine->RemoveDrive('F');
  // This removal notice has device type 5 and an empty unit mask. A full refresh finds F gone from
  // the machine and leaves one entry.
  h.Notify({kDeviceRemoveComplete, 5, 0, 0});
  EXPECT_TRUE(h.Row('F')[core::DriveLetter].empty()) << "pruned by the full refresh";
  EXPECT_EQ(h.screen.screen().list.size(), 1u);
}

TEST(RefreshTest, UnitMaskLetters) {
  // The lowest set bit among bits 0 to 25 gives the letter: 0x20 | 0x80 has bits 5 and 7, so F.
  // With none of them set the result is '[', the character after 'Z'.
  EXPECT_EQ(UnitMaskLetter(1u << 4), 'E');
  EXPECT_EQ(UnitMaskLetter((1u << 5) | (1u << 7)), 'F');
  EXPECT_EQ(UnitMaskLetter(0), '[');         // no letter bit: after Z
  EXPECT_EQ(UnitMaskLetter(1u << 26), '[');  // bits above Z do not count
}

}  // namespace
}  // namespace zentrova::ui
