#pragma once
// The block commands of a served disk with a medium: READ CAPACITY (10,
// and 16 for a disk of 2 TiB or more), READ and WRITE (10 and 16) on its
// blocks. A request outside the disk, or one whose data-out phase brought
// fewer bytes than its blocks, is refused (LOGICAL BLOCK ADDRESS OUT OF
// RANGE, or INVALID FIELD IN CDB) and changes nothing.
//
// READ CAPACITY (10): 8 bytes, the last block (0xFFFFFFFF when it does not
//   fit) and the block length, big-endian.
// READ CAPACITY (16): SERVICE ACTION IN (9E) with action 10h; 32 bytes,
//   the last block (8 bytes) and the block length.
// READ / WRITE (10): 28h / 2Ah, block at 2 (4 bytes), count at 7 (2 bytes).
// READ / WRITE (16): 88h / 8Ah, block at 2 (8 bytes), count at 10 (4 bytes).

#include <cstdint>
#include <span>

#include "scsi_answer.h"
#include "served_medium.h"

namespace zentrova::vm {

inline constexpr std::uint8_t kAscLbaOutOfRange = 0x21;

class MediumCommands {
 public:
  explicit MediumCommands(ServedMedium& medium) : medium_(medium) {}

  // Whether the command is one of this set.
  static bool Knows(std::span<const std::uint8_t> cdb);

  // The answer of a command this set knows; a refused one has `good`
  // false and `asc` set.
  ScsiAnswer Answer(std::span<const std::uint8_t> cdb, std::uint32_t transfer,
                    std::span<const std::uint8_t> payload);

 private:
  ScsiAnswer Capacity10() const;
  ScsiAnswer Capacity16() const;
  ScsiAnswer Read(std::uint64_t first, std::uint64_t count, std::uint32_t transfer);
  ScsiAnswer Write(std::uint64_t first, std::uint64_t count, std::span<const std::uint8_t> payload);

  ServedMedium& medium_;
};

}  // namespace zentrova::vm
