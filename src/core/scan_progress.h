#pragma once
// How far the scan has come: whether one runs, which drive it inspects and
// for how long. The scan driver writes it on the refresh worker's thread;
// a front end reads snapshots on its own thread while the scan runs (the
// dialog's title, the command line's progress line).

#include <chrono>
#include <mutex>
#include <string>

namespace zentrova::core {

using ScanClock = std::chrono::steady_clock;

// A scan is only shown once it has taken longer than this.
inline constexpr ScanClock::duration kProgressShownAfter = std::chrono::seconds(1);

struct ProgressSnapshot {
  bool scanning = false;
  char letter = 0;                // the drive inspected now; 0 before the first
  ScanClock::duration onDrive{};  // how long the current drive has taken
  ScanClock::duration inScan{};   // how long the whole scan has taken
  bool operator==(const ProgressSnapshot&) const = default;
};

// Times are given by the caller, so a test needs no clock of its own.
class ScanProgress {
 public:
  void ScanStarted(ScanClock::time_point now);
  void DriveStarted(char letter, ScanClock::time_point now);
  void ScanEnded();
  ProgressSnapshot Snapshot(ScanClock::time_point now) const;

 private:
  mutable std::mutex mutex_;
  bool scanning_ = false;
  char letter_ = 0;
  ScanClock::time_point scanStart_;
  ScanClock::time_point driveStart_;
};

// The progress as one short line ("Inspecting F: for 4 s..."), or the
// empty text when there is nothing to show: no scan, or a scan that has not
// yet taken longer than kProgressShownAfter.
std::string ProgressText(const ProgressSnapshot& progress);

}  // namespace zentrova::core
