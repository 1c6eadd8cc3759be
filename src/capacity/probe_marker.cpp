/*
 * Builds and checks test blocks: FillMarker writes the magic, the key and the block's offset, then
 * fills the rest from a stream seeded by key and offset. IsMarker and ReadMarker recompute that
 * stream from the offset stored in the block and compare it piece by piece, so both sides produce
 * the same bytes only when key and stored offset match.
 */
#include "capacity/probe_marker.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zentrova::capacity {

namespace {

constexpr std::string_view kMagic = "ZNTRVCAP";

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void PutLe64(std::span<std::uint8_t> out, std::size_t at, std::uint64_t v) {
  for (std::size_t i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t Le64(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v |= std::uint64_t{in[at + i]} << (8 * i);
  return v;
}

// The stream of a block: eight bytes at a time from the key, the offset
// and the position. `visit(at, bytes, count)` sees each piece in order
// and stops the stream by returning false.
template <typename Visit>
void Stream(std::size_t size, std::uint64_t key, std::uint64_t offset, Visit visit) {
  std::uint64_t state = Mix(key ^ Mix(offset));
  // Pieces start at byte 24, so a block size that is not 24 plus a multiple of 8 ends in a shorter
  // piece: 530 bytes ends with a 2-byte piece at 528.
  for (std::size_t i = marker::kStreamOffset; i < size; i += 8) {
    state = Mix(state);
    std::uint8_t bytes[8];
    // memcpy takes the state's bytes in host order, unlike the little-endian header fields.
    std::memcpy(bytes, &state, 8);
    if (!visit(i, bytes, std::min<std::size_t>(8, size - i))) return;
  }
}

bool HasHeader(std::span<const std::uint8_t> block, std::uint64_t key) {
  // The size check comes first so the header reads that follow stay inside the block.
  return block.size() >= marker::kMinimumBlock &&
         std::equal(kMagic.begin(), kMagic.end(), block.begin() + marker::kMagicOffset) &&
         Le64(block, marker::kKeyOffset) == key;
}

}  // namespace

void FillMarker(std::span<std::uint8_t> block, std::uint64_t key, std::uint64_t offset) {
  std::copy(kMagic.begin(), kMagic.end(), block.begin() + marker::kMagicOffset);
  PutLe64(block, marker::kKeyOffset, key);
  PutLe64(block, marker::kWhereOffset, offset);
  Stream(block.size(), key, offset, [&](std::size_t at, const std::uint8_t* bytes, std::size_t n) {
    std::copy_n(bytes, n, block.begin() + at);
    return true;
  });
}

void FillMarkers(std::span<std::uint8_t> blocks, std::uint32_t blockBytes, std::uint64_t key,
                 std::uint64_t offset) {
  // A trailing piece shorter than one block is left untouched. Each block's marker carries offset
  // plus its position: blockBytes 512 from offset 4096 gives 4096, 4608, and so on.
  for (std::size_t at = 0; at + blockBytes <= blocks.size(); at += blockBytes) {
    FillMarker(blocks.subspan(at, blockBytes), key, offset + at);
  }
}

bool IsMarker(std::span<const std::uint8_t> block, std::uint64_t key) {
  if (!HasHeader(block, key)) return false;
  bool same = true;
  Stream(block.size(), key, Le64(block, marker::kWhereOffset),
         [&](std::size_t at, const std::uint8_t* bytes, std::size_t n) {
           // The first differing piece sets same to false, and that stops the stream.
           same = std::equal(bytes, bytes + n, block.begin() + at);
           return same;
         });
  return same;
}

MarkerRead ReadMarker(std::span<const std::uint8_t> block, std::uint64_t key,
                      std::uint64_t offset) {
  if (!IsMarker(block, key)) return {};
  const std::uint64_t from = Le64(block, marker::kWhereOffset);
  if (from == offset) return {MarkerRead::Kind::kOwn, from};
  return {MarkerRead::Kind::kForeign, from};
}

}  // namespace zentrova::capacity
