/*
 * Holds one SimulatedMedium behind a mutex so that each Read, Write and Compare runs whole, and
 * turns block numbers into byte offsets with blockBytes_.
 */
#include "served_medium.h"

namespace zentrova::vm {

// The division truncates: a size that is not a whole number of blocks drops its tail.
ServedMedium::ServedMedium(const platform::sim::MediumModel& model)
    : blocks_(model.sizeBytes / model.blockBytes), blockBytes_(model.blockBytes), medium_(model) {}

bool ServedMedium::Read(std::uint64_t first, std::span<std::uint8_t> into,
                        std::chrono::microseconds& took) {
  std::lock_guard lock(mutex_);
  if (first > blocks_ || !medium_.Read(first * blockBytes_, into)) return false;
  took = std::chrono::microseconds(medium_.LastElapsedMicroseconds());
  return true;
}

bool ServedMedium::Write(std::uint64_t first, std::span<const std::uint8_t> bytes,
                         std::chrono::microseconds& took) {
  std::lock_guard lock(mutex_);
  if (first > blocks_ || !medium_.Write(first * blockBytes_, bytes)) return false;
  took = std::chrono::microseconds(medium_.LastElapsedMicroseconds());
  // Counts whole blocks per write, so 1024 bytes of 512-byte blocks count 2, and rewriting the
  // same block counts again.
  written_ += bytes.size() / blockBytes_;
  return true;
}

Restoration ServedMedium::Compare() {
  std::lock_guard lock(mutex_);
  // Flushing first makes a write that is still in the cache show as a change.
  medium_.FlushCache();
  const std::vector<std::uint64_t> changed = medium_.ChangedBlocks();
  Restoration r;
  r.written = written_;
  r.changed = changed.size();
  if (!changed.empty()) r.firstChanged = changed.front();
  return r;
}

}  // namespace zentrova::vm
