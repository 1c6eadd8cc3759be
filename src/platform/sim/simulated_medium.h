#pragma once
// The blocks of a simulated disk, and the ways a counterfeit flash disk
// loses them. Only written blocks take memory, so a disk that claims 64 GB
// costs nothing; a block never written reads as a pattern made from its
// address, so every block has contents of its own to lose.
//
// A write goes through the write cache (when the disk has one), then to the
// flash: the address is taken modulo `wrapBytes` (the real flash is that
// large and the address bits above it are ignored), and a write at or past
// `limboFromBytes` is lost (the flash ends there and such a block reads as
// zeros). A damaged block keeps nothing and reads as its pattern. The cache
// holds the last `cacheBytes` of written blocks, so a fake hides behind it
// until enough other blocks were written.
//
// Every request costs time on the medium's own clock: the bytes at the
// read or write speed, plus a fixed access time.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace zentrova::platform::sim {

struct MediumModel {
  std::uint64_t sizeBytes = 0;     // what the disk claims
  std::uint32_t blockBytes = 512;  // logical block size
  std::optional<std::uint64_t> wrapBytes;
  std::optional<std::uint64_t> limboFromBytes;
  std::uint64_t cacheBytes = 0;
  std::set<std::uint64_t> damagedBlocks;  // block numbers
  std::uint64_t writeBytesPerSecond = 10'000'000;
  std::uint64_t readBytesPerSecond = 30'000'000;
  std::uint32_t accessMicroseconds = 200;
  bool operator==(const MediumModel&) const = default;
};

class SimulatedMedium {
 public:
  explicit SimulatedMedium(MediumModel model) : model_(std::move(model)) {}

  const MediumModel& model() const { return model_; }

  // `offset` and the size are whole blocks inside the claimed size; false
  // (and nothing done) otherwise. Each returns the time it took.
  bool Read(std::uint64_t offset, std::span<std::uint8_t> into);
  bool Write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  std::uint64_t LastElapsedMicroseconds() const { return lastElapsedUs_; }

  // What the flash holds for a block, past the cache (for tests).
  std::vector<std::uint8_t> Stored(std::uint64_t block) const;
  // The pattern a block holds before anything was written to it.
  std::vector<std::uint8_t> Pattern(std::uint64_t block) const;
  // Writes the whole write cache to the flash, oldest first (a disk that
  // is ejected cleanly does so).
  void FlushCache();
  // The flash blocks that no longer hold their pattern, in order: none once
  // everything written was put back.
  std::vector<std::uint64_t> ChangedBlocks() const;

 private:
  bool Fits(std::uint64_t offset, std::size_t size) const;
  void WriteBlock(std::uint64_t block, std::span<const std::uint8_t> bytes);
  void Commit(std::uint64_t block, std::vector<std::uint8_t> bytes);
  void ReadBlock(std::uint64_t block, std::span<std::uint8_t> into) const;
  std::optional<std::uint64_t> FlashBlock(std::uint64_t block) const;
  std::uint64_t Cost(std::size_t bytes, std::uint64_t bytesPerSecond) const;

  std::span<std::uint8_t> FlashBytes(std::uint64_t block);

  MediumModel model_;
  // The flash blocks written, in pages of kPageBytes (a page starts as its
  // blocks' patterns).
  static constexpr std::uint64_t kPageBytes = 64 * 1024;
  std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> flash_;
  // The write cache: blocks in the order they were last written.
  std::deque<std::uint64_t> cacheOrder_;
  std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> cache_;
  std::uint64_t lastElapsedUs_ = 0;
};

}  // namespace zentrova::platform::sim
