/*
 * Reads the namespace size and the block size of the active LBA format from the Identify Namespace
 * structure.
 */
#include "nvme/identify_namespace.h"

#include "nvme/nvme_bytes.h"
#include "platform/byte_order.h"

namespace zentrova::nvme {

namespace in = identify_namespace;

namespace {
constexpr unsigned kSmallestBlockShift = 9;  // 512 bytes
constexpr unsigned kLargestBlockShift = 16;  // 64 KiB
}  // namespace

std::optional<NamespaceSize> DecodeIdentifyNamespace(std::span<const std::uint8_t> data) {
  if (data.size() < in::kBytes) return std::nullopt;
  const std::uint64_t blocks = ReadLe64(data, in::kSize);
  const unsigned format = data[in::kFormattedLbaSize] & in::kFormatIndexMask;
  // The format count is zero-based in the NVMe layout, so an index equal to it still lies within
  // the list.
  if (blocks == 0 || format > data[in::kFormatCount]) return std::nullopt;
  const std::uint32_t descriptor =
      platform::ReadLe32(data, in::kLbaFormats + format * in::kLbaFormatBytes);
  const unsigned shift = (descriptor >> in::kBlockSizeShift) & 0xFF;
  if (shift < kSmallestBlockShift || shift > kLargestBlockShift) return std::nullopt;
  // Example: a shift of 9 gives 512-byte blocks and a shift of 12 gives 4096-byte blocks. The
  // range check keeps the shift well within 32 bits.
  return NamespaceSize{blocks, 1u << shift};
}

}  // namespace zentrova::nvme
