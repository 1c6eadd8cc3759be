/*
 * Records a scan's progress under one mutex so a reader thread sees consistent fields:
 * ScanStarted, then DriveStarted for each drive, then ScanEnded. Snapshot turns the stored start
 * times into elapsed durations against the caller's time, and ProgressText turns a snapshot into
 * one line.
 */
#include "core/scan_progress.h"

#include "core/text.h"

namespace zentrova::core {

void ScanProgress::ScanStarted(ScanClock::time_point now) {
  std::lock_guard lock(mutex_);
  scanning_ = true;
  // Letter 0 makes the text read as listing the drives until the first DriveStarted.
  letter_ = 0;
  scanStart_ = now;
  driveStart_ = now;
}

void ScanProgress::DriveStarted(char letter, ScanClock::time_point now) {
  std::lock_guard lock(mutex_);
  letter_ = letter;
  driveStart_ = now;
}

void ScanProgress::ScanEnded() {
  std::lock_guard lock(mutex_);
  scanning_ = false;
  letter_ = 0;
}

ProgressSnapshot ScanProgress::Snapshot(ScanClock::time_point now) const {
  std::lock_guard lock(mutex_);
  if (!scanning_) return {};
  return {.scanning = true,
          .letter = letter_,
          .onDrive = now - driveStart_,
          .inScan = now - scanStart_};
}

std::string ProgressText(const ProgressSnapshot& progress) {
  if (!progress.scanning || progress.inScan <= kProgressShownAfter) return "";
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  if (progress.letter == 0) {
    return Format("Listing the drives for %lld s...",
                  static_cast<long long>(duration_cast<seconds>(progress.inScan).count()));
  }
  const long long onDrive = duration_cast<seconds>(progress.onDrive).count();
  // duration_cast truncates, so 0.7 s on the drive gives 0 and the seconds are left out.
  if (onDrive < 1) return Format("Inspecting %c:...", progress.letter);
  return Format("Inspecting %c: for %lld s...", progress.letter, onDrive);
}

}  // namespace zentrova::core
