#include "served_medium.h"

#include <algorithm>
#include <set>

namespace zentrova::vm {

ServedMedium::ServedMedium(const platform::sim::MediumModel& model)
    : blocks_(model.sizeBytes / model.blockBytes),
      blockBytes_(model.blockBytes),
      wrapBlocks_(model.wrapBytes ? *model.wrapBytes / model.blockBytes : blocks_),
      medium_(model),
      pristine_(model) {}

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
  Record(first, bytes.size() / blockBytes_);
  return true;
}

void ServedMedium::Record(std::uint64_t first, std::uint64_t count) {
  if (count == 0) return;
  if (!written_.empty() && written_.back().first + written_.back().second == first) {
    written_.back().second += count;
  } else {
    written_.emplace_back(first, count);
  }
}

// The flash blocks the written blocks landed on (their number below the
// wrap), each once.
std::vector<std::uint64_t> ServedMedium::FlashPositions() const {
  std::set<std::uint64_t> positions;
  for (const auto& [first, count] : written_) {
    for (std::uint64_t b = first; b < first + count; ++b) positions.insert(b % wrapBlocks_);
  }
  return {positions.begin(), positions.end()};
}

Restoration ServedMedium::Compare() {
  std::lock_guard lock(mutex_);
  Restoration r;
  for (const auto& run : written_) r.written += run.second;
  std::vector<std::uint8_t> now(blockBytes_), then(blockBytes_);
  for (const std::uint64_t position : FlashPositions()) {
    for (std::uint64_t b = position; b < blocks_; b += wrapBlocks_) {
      medium_.Read(b * blockBytes_, now);
      pristine_.Read(b * blockBytes_, then);
      ++r.checked;
      if (now == then) continue;
      ++r.changed;
      r.firstChanged = std::min(r.firstChanged.value_or(b), b);
    }
  }
  return r;
}

}  // namespace zentrova::vm
