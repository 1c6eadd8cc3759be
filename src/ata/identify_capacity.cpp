/*
 * Computes the disk's capacity from the IDENTIFY answer as the user-addressable sector count times
 * the logical sector length. Each one falls back to the 28-bit count or to 512 bytes when the
 * answer gives nothing usable.
 */
#include "ata/identify_capacity.h"

namespace zentrova::ata {

namespace {

namespace id = identify;

std::uint64_t Words(Bytes identify, std::size_t first, std::size_t count) {
  std::uint64_t value = 0;
  // Words are stored low word first, so the loop starts at the highest one. For example, words
  // 60=0x1000 and 61=0x0002 give 0x00021000.
  for (std::size_t i = count; i-- > 0;) value = (value << 16) | Word(identify, first + i);
  return value;
}

std::uint64_t SectorCount(Bytes identify) {
  const bool lba48 = (Word(identify, id::kCommandSets2) >> id::kLba48Bit) & 1;
  const std::uint64_t sectors48 = lba48 ? Words(identify, id::kSectors48, 4) : 0;
  // The 48-bit count is used only when it is supported and nonzero; otherwise the 28-bit count is
  // used.
  return sectors48 != 0 ? sectors48 : Words(identify, id::kSectors28, 2);
}

std::uint64_t LogicalSectorBytes(Bytes identify) {
  const std::uint16_t info = Word(identify, id::kSectorSizeInfo);
  if ((info & id::kSectorSizeValidMask) != id::kSectorSizeValid) return id::kDefaultSectorBytes;
  if (!(info & id::kLongLogicalSector)) return id::kDefaultSectorBytes;
  const std::uint64_t words = Words(identify, id::kLogicalSectorWords, 2);
  // The length is counted in 16-bit words: 2048 words give 4096 bytes.
  return words == 0 ? id::kDefaultSectorBytes : 2 * words;
}

}  // namespace

std::optional<std::uint64_t> IdentifyCapacityBytes(Bytes identify) {
  const std::uint64_t sectors = SectorCount(identify);
  // Zero sectors gives no capacity rather than 0 bytes.
  if (sectors == 0) return std::nullopt;
  return sectors * LogicalSectorBytes(identify);
}

}  // namespace zentrova::ata
