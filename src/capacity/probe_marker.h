#pragma once
// The test block of the capacity verification: every logical block it
// writes says who wrote it (a key drawn for the run) and where it was
// written (its byte offset), and the rest of it is a stream made from both,
// so that a block read back tells whether it is this run's block from this
// place, this run's block from another place (the device put it where it
// did not belong), or anything else (lost, or never written).

#include <cstdint>
#include <span>

namespace zentrova::capacity {

namespace marker {
inline constexpr std::size_t kMagicOffset = 0;    // 8 bytes: "ZNTRVCAP"
inline constexpr std::size_t kKeyOffset = 8;      // 8 bytes, little-endian
inline constexpr std::size_t kWhereOffset = 16;   // 8 bytes: byte offset, little-endian
inline constexpr std::size_t kStreamOffset = 24;  // the rest
inline constexpr std::size_t kMinimumBlock = 512;
}  // namespace marker

// Fills `block` (one logical block) with the marker of `offset`.
void FillMarker(std::span<std::uint8_t> block, std::uint64_t key, std::uint64_t offset);

// Fills consecutive logical blocks from `offset` on.
void FillMarkers(std::span<std::uint8_t> blocks, std::uint32_t blockBytes, std::uint64_t key,
                 std::uint64_t offset);

struct MarkerRead {
  enum class Kind {
    kOwn,      // this run's block of this place
    kForeign,  // this run's block of another place: `from`
    kOther,    // not a whole block of this run
  };
  Kind kind = Kind::kOther;
  std::uint64_t from = 0;
};

// What a logical block read back at `offset` holds.
MarkerRead ReadMarker(std::span<const std::uint8_t> block, std::uint64_t key, std::uint64_t offset);

// Whether a block is any marker of this run (kOwn or kForeign wherever it
// was read).
bool IsMarker(std::span<const std::uint8_t> block, std::uint64_t key);

}  // namespace zentrova::capacity
