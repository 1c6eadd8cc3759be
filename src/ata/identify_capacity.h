#pragma once
// The disk's capacity from its IDENTIFY DEVICE answer (words as in
// identify_data.h):
//   60-61    user-addressable sectors of 28-bit commands, low word first
//   83       bit 10: 48-bit addressing supported
//   100-103  user-addressable sectors of 48-bit commands, low word first
//   106      bit 14 set and bit 15 clear: the word is valid; then bit 12:
//            the logical sector is longer than 256 words
//   117-118  the logical sector's length in words, low word first

#include <cstdint>
#include <optional>

#include "ata/identify_data.h"

namespace zentrova::ata {

namespace identify {
inline constexpr std::size_t kSectors28 = 60;
inline constexpr std::size_t kSectors48 = 100;
inline constexpr std::size_t kSectorSizeInfo = 106;
inline constexpr std::size_t kLogicalSectorWords = 117;
inline constexpr int kLba48Bit = 10;
inline constexpr std::uint16_t kSectorSizeValidMask = 0xC000;
inline constexpr std::uint16_t kSectorSizeValid = 0x4000;
inline constexpr std::uint16_t kLongLogicalSector = 0x1000;
inline constexpr std::uint32_t kDefaultSectorBytes = 512;
}  // namespace identify

// The bytes the disk's user-addressable sectors hold; nothing when the
// answer counts no sector.
std::optional<std::uint64_t> IdentifyCapacityBytes(Bytes identify);

}  // namespace zentrova::ata
