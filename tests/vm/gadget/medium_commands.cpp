/*
 * Answers a served medium's block commands: READ CAPACITY in its 10- and 16-byte forms, and READ
 * and WRITE in their 10- and 16-byte forms. It decodes big-endian block addresses and counts from
 * the CDB and passes the data to ServedMedium. Knows decides which CDBs belong here and Answer
 * dispatches them. Reads and writes are marked quiet and carry the medium's time, and refusals
 * carry only an ASC, to which DriveResponder adds the sense key.
 */
#include "medium_commands.h"

#include <algorithm>

namespace zentrova::vm {

namespace {

namespace opcode {
constexpr std::uint8_t kReadCapacity10 = 0x25;
constexpr std::uint8_t kRead10 = 0x28;
constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kRead16 = 0x88;
constexpr std::uint8_t kWrite16 = 0x8A;
constexpr std::uint8_t kServiceActionIn16 = 0x9E;
}  // namespace opcode

// The low five bits of byte 1 hold the service action of SERVICE ACTION IN(16).
constexpr std::uint8_t kServiceActionMask = 0x1F;
constexpr std::uint8_t kReadCapacity16Action = 0x10;
constexpr std::size_t kCapacity10Bytes = 8;
constexpr std::size_t kCapacity16Bytes = 32;
// Reported by READ CAPACITY(10) when the last LBA does not fit 32 bits, which tells the host to
// use the 16-byte form.
constexpr std::uint32_t kNoFit10 = 0xFFFFFFFF;

// Where the block and the count lie in the 10- and 16-byte forms.
struct Addressing {
  std::size_t cdbLength;
  std::size_t lbaAt, lbaBytes;
  std::size_t countAt, countBytes;
};
// Byte offsets in the CDB: READ(10) has a 4-byte LBA at 2 and a 2-byte count at 7, while READ(16)
// has an 8-byte LBA at 2 and a 4-byte count at 10.
constexpr Addressing kForm10{10, 2, 4, 7, 2};
constexpr Addressing kForm16{16, 2, 8, 10, 4};

// at plus bytes must lie within b; FormOf's length check ensures this for both forms.
std::uint64_t Be(std::span<const std::uint8_t> b, std::size_t at, std::size_t bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
  return v;
}

void PutBe(std::vector<std::uint8_t>& out, std::size_t at, std::size_t bytes, std::uint64_t v) {
  for (std::size_t i = 0; i < bytes; ++i) {
    out[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
  }
}

ScsiAnswer Refused(std::uint8_t asc) {
  ScsiAnswer a;
  a.good = false;
  a.asc = asc;
  return a;
}

// The length is checked before byte 1 is read.
bool IsReadCapacity16(std::span<const std::uint8_t> cdb) {
  return cdb.size() >= kForm16.cdbLength && cdb[0] == opcode::kServiceActionIn16 &&
         (cdb[1] & kServiceActionMask) == kReadCapacity16Action;
}

// A known opcode with a CDB too short for its form gives nullptr, which Knows treats as unknown.
const Addressing* FormOf(std::span<const std::uint8_t> cdb) {
  switch (cdb[0]) {
    case opcode::kRead10:
    case opcode::kWrite10:
      return cdb.size() >= kForm10.cdbLength ? &kForm10 : nullptr;
    case opcode::kRead16:
    case opcode::kWrite16:
      return cdb.size() >= kForm16.cdbLength ? &kForm16 : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

bool MediumCommands::Knows(std::span<const std::uint8_t> cdb) {
  // An empty CDB is rejected before cdb[0] is read.
  if (cdb.empty()) return false;
  return cdb[0] == opcode::kReadCapacity10 || IsReadCapacity16(cdb) || FormOf(cdb) != nullptr;
}

ScsiAnswer MediumCommands::Capacity10() const {
  ScsiAnswer a;
  a.data.assign(kCapacity10Bytes, 0);
  // Reports the last LBA, blocks minus one, clamped: 2^33 blocks reports 0xFFFFFFFF.
  PutBe(a.data, 0, 4, std::min<std::uint64_t>(medium_.Blocks() - 1, kNoFit10));
  PutBe(a.data, 4, 4, medium_.BlockBytes());
  return a;
}

ScsiAnswer MediumCommands::Capacity16() const {
  ScsiAnswer a;
  a.data.assign(kCapacity16Bytes, 0);
  PutBe(a.data, 0, 8, medium_.Blocks() - 1);
  PutBe(a.data, 8, 4, medium_.BlockBytes());
  return a;
}

ScsiAnswer MediumCommands::Read(std::uint64_t first, std::uint64_t count, std::uint32_t transfer) {
  // Refused when the requested blocks exceed the host's data length, for example 8 blocks of 512
  // bytes (4096) against a 2048-byte transfer.
  if (count * medium_.BlockBytes() > transfer) return Refused(kAscInvalidField);
  ScsiAnswer a;
  a.quiet = true;
  a.data.resize(count * medium_.BlockBytes());
  // A read the medium rejects becomes LBA out of range. The medium is given a.mediumTime, and
  // Serve waits until that much time has passed before replying.
  if (!medium_.Read(first, a.data, a.mediumTime)) return Refused(kAscLbaOutOfRange);
  return a;
}

ScsiAnswer MediumCommands::Write(std::uint64_t first, std::uint64_t count,
                                 std::span<const std::uint8_t> payload) {
  const std::uint64_t bytes = count * medium_.BlockBytes();
  // A payload shorter than count blocks is refused; only its first count blocks are written.
  if (bytes > payload.size()) return Refused(kAscInvalidField);
  ScsiAnswer a;
  a.quiet = true;
  if (!medium_.Write(first, payload.first(bytes), a.mediumTime)) return Refused(kAscLbaOutOfRange);
  return a;
}

ScsiAnswer MediumCommands::Answer(std::span<const std::uint8_t> cdb, std::uint32_t transfer,
                                  std::span<const std::uint8_t> payload) {
  // The capacity commands are checked first because FormOf does not know them; anything left
  // without a form is refused as an invalid opcode.
  if (cdb[0] == opcode::kReadCapacity10) return Capacity10();
  if (IsReadCapacity16(cdb)) return Capacity16();
  const Addressing* form = FormOf(cdb);
  if (!form) return Refused(kAscInvalidOpcode);
  const std::uint64_t first = Be(cdb, form->lbaAt, form->lbaBytes);
  const std::uint64_t count = Be(cdb, form->countAt, form->countBytes);
  const bool write = cdb[0] == opcode::kWrite10 || cdb[0] == opcode::kWrite16;
  return write ? Write(first, count, payload) : Read(first, count, transfer);
}

}  // namespace zentrova::vm
