/*
 * Implements the simulated disk. Read and Write check alignment with Fits, then walk the request
 * block by block through ReadBlock or WriteBlock and set the elapsed time from Cost. Writes pass
 * through the cache_ and cacheOrder_ pair and reach flash_ through Commit. Commit maps a logical
 * block with FlashBlock and writes into a page that FlashBytes creates on first use. Reads prefer
 * the cache, then Stored, which makes up pattern or zero contents for anything not held.
 */
#include "platform/sim/simulated_medium.h"

#include <algorithm>
#include <cstring>

namespace zentrova::platform::sim {

namespace {

constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;

// A well-mixed 64-bit value of a 64-bit input (the finaliser of SplitMix64).
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

bool SimulatedMedium::Fits(std::uint64_t offset, std::size_t size) const {
  const std::uint64_t b = model_.blockBytes;
  // The size is checked against what remains after offset, which avoids overflowing offset plus
  // size. With 4096 claimed bytes and 512-byte blocks, offset 3584 may take 512 bytes but not
  // 1024.
  return b != 0 && offset % b == 0 && size % b == 0 && offset <= model_.sizeBytes &&
         size <= model_.sizeBytes - offset;
}

std::uint64_t SimulatedMedium::Cost(std::size_t bytes, std::uint64_t bytesPerSecond) const {
  // Microseconds are whole numbers: 4096 bytes at 10,000,000 bytes per second cost 409, plus a
  // 200-microsecond access time gives 609. A zero rate costs only the access time.
  const std::uint64_t transfer =
      bytesPerSecond == 0 ? 0 : (std::uint64_t{bytes} * kMicrosecondsPerSecond) / bytesPerSecond;
  return model_.accessMicroseconds + transfer;
}

std::vector<std::uint8_t> SimulatedMedium::Pattern(std::uint64_t block) const {
  std::vector<std::uint8_t> out(model_.blockBytes);
  for (std::size_t i = 0; i < out.size(); i += 8) {
    const std::uint64_t v = Mix(block * 0x100000001B3ull + i);
    // The last chunk is shortened when the block size is not a multiple of 8, for example 8 then 4
    // bytes for a 12-byte block.
    std::memcpy(out.data() + i, &v, std::min<std::size_t>(8, out.size() - i));
  }
  return out;
}

// Where a block lands in the flash; nothing when the flash has no room for
// it (limbo).
std::optional<std::uint64_t> SimulatedMedium::FlashBlock(std::uint64_t block) const {
  std::uint64_t offset = block * model_.blockBytes;
  // With a 1 MiB wrap and 512-byte blocks, block 2048 lands on flash block 0 and so overwrites it;
  // a zero wrap is ignored.
  if (model_.wrapBytes && *model_.wrapBytes != 0) offset %= *model_.wrapBytes;
  if (model_.limboFromBytes && offset >= *model_.limboFromBytes) return std::nullopt;
  return offset / model_.blockBytes;
}

std::vector<std::uint8_t> SimulatedMedium::Stored(std::uint64_t block) const {
  if (model_.damagedBlocks.count(block)) return Pattern(block);
  const auto at = FlashBlock(block);
  if (!at) return std::vector<std::uint8_t>(model_.blockBytes, 0);
  const std::uint64_t offset = *at * model_.blockBytes;
  const auto it = flash_.find(offset / kPageBytes);
  // An untouched page reads as the pattern of the flash block, so a wrapped block shows the
  // contents of the block it aliases.
  if (it == flash_.end()) return Pattern(*at);
  const auto first = it->second.begin() + static_cast<std::ptrdiff_t>(offset % kPageBytes);
  return std::vector<std::uint8_t>(first, first + model_.blockBytes);
}

// The bytes of a flash block in its page, the page made on first use.
std::span<std::uint8_t> SimulatedMedium::FlashBytes(std::uint64_t block) {
  const std::uint64_t offset = block * model_.blockBytes;
  const std::uint64_t page = offset / kPageBytes;
  auto [it, added] = flash_.try_emplace(page);
  const std::uint64_t pageBytes = std::max<std::uint64_t>(kPageBytes, model_.blockBytes);
  if (added) {
    it->second.resize(pageBytes);
    // A new page is filled with its blocks' patterns, so untouched neighbours still read correctly
    // and ChangedBlocks sees only real changes. With 512-byte blocks, page 2 starts at block 256.
    const std::uint64_t firstBlock = page * pageBytes / model_.blockBytes;
    for (std::uint64_t b = 0; b * model_.blockBytes < pageBytes; ++b) {
      const auto pattern = Pattern(firstBlock + b);
      std::copy(pattern.begin(), pattern.end(), it->second.begin() + b * model_.blockBytes);
    }
  }
  return std::span(it->second).subspan(offset % pageBytes, model_.blockBytes);
}

void SimulatedMedium::Commit(std::uint64_t block, std::vector<std::uint8_t> bytes) {
  // Writes to damaged blocks or limbo blocks are dropped without effect.
  if (model_.damagedBlocks.count(block)) return;
  if (const auto at = FlashBlock(block))
    std::copy(bytes.begin(), bytes.end(), FlashBytes(*at).begin());
}

void SimulatedMedium::WriteBlock(std::uint64_t block, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  const std::uint64_t cacheBlocks = model_.cacheBytes / model_.blockBytes;
  // 1024 cache bytes with 512-byte blocks hold 2 blocks; less than one block of cache commits
  // directly.
  if (cacheBlocks == 0) return Commit(block, std::move(copy));
  const auto [it, added] = cache_.insert_or_assign(block, std::move(copy));
  // A rewrite of a block already cached replaces its bytes but keeps its place in cacheOrder_, so
  // eviction follows first entry. Writing 5, 6, 7 with room for 2 commits 5.
  if (added) cacheOrder_.push_back(block);
  while (cacheOrder_.size() > cacheBlocks) {
    const std::uint64_t oldest = cacheOrder_.front();
    cacheOrder_.pop_front();
    auto node = cache_.extract(oldest);
    Commit(oldest, std::move(node.mapped()));
  }
}

void SimulatedMedium::ReadBlock(std::uint64_t block, std::span<std::uint8_t> into) const {
  const auto cached = cache_.find(block);
  const std::vector<std::uint8_t> bytes = cached != cache_.end() ? cached->second : Stored(block);
  std::copy(bytes.begin(), bytes.end(), into.begin());
}

void SimulatedMedium::FlushCache() {
  for (const std::uint64_t block : cacheOrder_) Commit(block, std::move(cache_[block]));
  cacheOrder_.clear();
  cache_.clear();
}

std::vector<std::uint64_t> SimulatedMedium::ChangedBlocks() const {
  std::vector<std::uint64_t> out;
  for (const auto& [page, bytes] : flash_) {
    // Flash block numbers are reported, and the sort is needed because flash_ iterates in no fixed
    // order.
    const std::uint64_t first = page * bytes.size() / model_.blockBytes;
    for (std::uint64_t b = 0; b * model_.blockBytes < bytes.size(); ++b) {
      const auto pattern = Pattern(first + b);
      if (!std::equal(pattern.begin(), pattern.end(), bytes.begin() + b * model_.blockBytes)) {
        out.push_back(first + b);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool SimulatedMedium::Read(std::uint64_t offset, std::span<std::uint8_t> into) {
  if (!Fits(offset, into.size())) return false;
  const std::uint64_t first = offset / model_.blockBytes;
  for (std::size_t i = 0; i * model_.blockBytes < into.size(); ++i) {
    ReadBlock(first + i, into.subspan(i * model_.blockBytes, model_.blockBytes));
  }
  lastElapsedUs_ = Cost(into.size(), model_.readBytesPerSecond);
  return true;
}

bool SimulatedMedium::Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!Fits(offset, bytes.size())) return false;
  const std::uint64_t first = offset / model_.blockBytes;
  for (std::size_t i = 0; i * model_.blockBytes < bytes.size(); ++i) {
    WriteBlock(first + i, bytes.subspan(i * model_.blockBytes, model_.blockBytes));
  }
  lastElapsedUs_ = Cost(bytes.size(), model_.writeBytesPerSecond);
  return true;
}

}  // namespace zentrova::platform::sim
