#pragma once
// The disk of a served drive whose physical drive has a `medium`: its
// blocks as the host reads and writes them, and a record of the blocks the
// host wrote, so that a run that promised to put every block back can be
// held to it. Read, Write and Compare may come from different threads.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/sim/simulated_medium.h"

namespace zentrova::vm {

// What Compare found: the blocks the host wrote, the blocks that may have
// changed through them (every address of the same flash block, where the
// disk wraps), and those of them that do not read back as at the start.
struct Restoration {
  std::uint64_t written = 0;
  std::uint64_t checked = 0;
  std::uint64_t changed = 0;
  std::optional<std::uint64_t> firstChanged;  // its block number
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

  // Compares every block the host may have changed with what it read as
  // before anything was written.
  Restoration Compare();

 private:
  void Record(std::uint64_t first, std::uint64_t count);
  std::vector<std::uint64_t> FlashPositions() const;

  std::mutex mutex_;
  const std::uint64_t blocks_;
  const std::uint32_t blockBytes_;
  const std::uint64_t wrapBlocks_;  // the blocks of the real flash, or all
  platform::sim::SimulatedMedium medium_;
  platform::sim::SimulatedMedium pristine_;  // never written
  // Runs of written blocks (first, count), in the order they came; a write
  // that continues the last run extends it.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> written_;
};

}  // namespace zentrova::vm
