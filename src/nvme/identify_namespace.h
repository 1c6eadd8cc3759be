#pragma once
// The Identify Namespace data structure (CNS 00h, 4096 bytes), as far as
// the system reads it.
//   offset size field
//   0      8    namespace size in logical blocks
//   8      8    namespace capacity in logical blocks
//   16     8    namespace utilisation in logical blocks
//   25     1    number of LBA formats (zero based)
//   26     1    formatted LBA size: bits 3:0 the format in use
//   128    4*n  LBA formats: bits 23:16 the block size as a power of two

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zentrova::nvme {

namespace identify_namespace {
inline constexpr std::size_t kBytes = 4096;
inline constexpr std::size_t kSize = 0;
inline constexpr std::size_t kCapacity = 8;
inline constexpr std::size_t kUtilisation = 16;
inline constexpr std::size_t kFormatCount = 25;
inline constexpr std::size_t kFormattedLbaSize = 26;
inline constexpr std::size_t kLbaFormats = 128;
inline constexpr std::size_t kLbaFormatBytes = 4;
inline constexpr std::uint8_t kFormatIndexMask = 0x0F;
inline constexpr unsigned kBlockSizeShift = 16;
}  // namespace identify_namespace

struct NamespaceSize {
  std::uint64_t blocks = 0;
  std::uint32_t blockBytes = 0;
  std::uint64_t Bytes() const { return blocks * blockBytes; }
  bool operator==(const NamespaceSize&) const = default;
};

// Nothing for short data, an empty namespace, a format index beyond the
// list, or a block size outside 512 bytes .. 64 KiB.
std::optional<NamespaceSize> DecodeIdentifyNamespace(std::span<const std::uint8_t> data);

}  // namespace zentrova::nvme
