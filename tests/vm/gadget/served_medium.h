#pragma once
// The disk of a served drive whose physical drive has a `medium`: its
// blocks as the host reads and writes them, and whether they are all back
// as they were, so that a run that promised to put every block back can
// be held to it. Read, Write and Compare may come from different threads.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/sim/simulated_medium.h"

namespace zentrova::vm {

// What Compare found: the blocks the host wrote (every write counted), and
// the flash blocks that no longer hold what they held at the start.
struct Restoration {
  std::uint64_t written = 0;
  std::uint64_t changed = 0;
  std::optional<std::uint64_t> firstChanged;  // its flash block number
};

class ServedMedium {
 public:
  explicit ServedMedium(const platform::sim::MediumModel& model);

  std::uint64_t Blocks() const { return blocks_; }
  std::uint32_t BlockBytes() const { return blockBytes_; }

  // Whole blocks from block `first`; false (nothing done) outside the
  // disk. `took`: the time the medium's speeds give the request.
  bool Read(std::uint64_t first, std::span<std::uint8_t> into, std::chrono::microseconds& took);
  bool Write(std::uint64_t first, std::span<const std::uint8_t> bytes,
             std::chrono::microseconds& took);

  // Writes the write cache out to the flash (as a disk left alone does)
  // and compares the flash with its start.
  Restoration Compare();

 private:
  std::mutex mutex_;
  const std::uint64_t blocks_;
  const std::uint32_t blockBytes_;
  platform::sim::SimulatedMedium medium_;
  std::uint64_t written_ = 0;
};

}  // namespace zentrova::vm
