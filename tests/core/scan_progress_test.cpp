// The scan's progress: what a snapshot says at a given time, and the line
// the front ends show for it.

#include "core/scan_progress.h"

#include <gtest/gtest.h>

namespace zentrova::core {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ScanProgressTest, SnapshotTimesTheScanAndTheCurrentDrive) {
  ScanProgress progress;
  const ScanClock::time_point start{seconds(100)};
  // Before ScanStarted, a snapshot equals the default one: not scanning, no letter, zero times.
  EXPECT_EQ(progress.Snapshot(start), ProgressSnapshot{});

  progress.ScanStarted(start);
  // Two seconds after the start, with no drive yet, onDrive and inScan both count from the scan
  // start.
  EXPECT_EQ(progress.Snapshot(start + seconds(2)),
            (ProgressSnapshot{.scanning = true, .onDrive = seconds(2), .inScan = seconds(2)}));
  progress.DriveStarted('E', start + seconds(3));
  progress.DriveStarted('F', start + seconds(13));
  // At start + 17 s, drive F has run 4 s (17 − 13) and the scan 17 s, and E's time is dropped.
  EXPECT_EQ(progress.Snapshot(start + seconds(17)),
            (ProgressSnapshot{
                .scanning = true, .letter = 'F', .onDrive = seconds(4), .inScan = seconds(17)}));

  progress.ScanEnded();
  EXPECT_EQ(progress.Snapshot(start + seconds(18)), ProgressSnapshot{});
  // The next scan starts afresh: no letter of the last one.
  progress.ScanStarted(start + seconds(20));
  EXPECT_EQ(progress.Snapshot(start + seconds(21)).letter, 0);
}

// Text appears only while scanning with more than 1 s in the scan, so exactly 1 s gives "".
// Seconds are truncated: 1500 ms shows 1 s and 4900 ms shows 4 s. A drive inspected for 300 ms
// gets no duration.
TEST(ScanProgressTest, TextShowsOnlyOnceTheScanHasTakenMoreThanASecond) {
  struct Case {
    ProgressSnapshot progress;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{.scanning = false, .letter = 'E', .inScan = seconds(9)}, ""},
      {{.scanning = true, .letter = 'E', .onDrive = seconds(1), .inScan = seconds(1)}, ""},
      {{.scanning = true, .inScan = milliseconds(1500)}, "Listing the drives for 1 s..."},
      {{.scanning = true, .letter = 'F', .onDrive = milliseconds(300), .inScan = seconds(12)},
       "Inspecting F:..."},
      {{.scanning = true, .letter = 'F', .onDrive = milliseconds(4900), .inScan = seconds(12)},
       "Inspecting F: for 4 s..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.progress), c.text) << c.text;
  }
}

}  // namespace
}  // namespace zentrova::core
