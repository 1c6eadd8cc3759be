/*
 * Converts the raw SCSI and ATA pass-through blocks to field structs and back, using the byte
 * offsets of request_blocks.h. The block decoders check only the block's size; DecodeScsiRequest
 * and DecodeAtaRequest add IsSendable, so a caller gets a request only when its CDB length,
 * direction and transfer length fit the buffer. After the system answers, WriteScsiOutcome or
 * WriteAtaOutcome write the result into the same block in place, and ReadScsiOutcome and
 * ReadScsiSense read it back out.
 */
#include "platform/request_codec.h"

#include <algorithm>

namespace zentrova::platform {

namespace sb = scsi_block;
namespace ab = ata_block;

namespace {

// Copies the seven task-file bytes starting at `at`; the caller must keep at + 7 inside the block,
// which DecodeAtaBlock's 40-byte check does for offsets 24 and 32 (32 + 7 = 39).
TaskFile ReadTaskFile(std::span<const std::uint8_t> block, std::size_t at) {
  TaskFile registers{};
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), registers.size(), registers.begin());
  return registers;
}

// No bounds check here: the block must reach at + 7, byte 39 for the current task file.
void WriteTaskFile(std::span<std::uint8_t> block, std::size_t at, const TaskFile& registers) {
  std::copy(registers.begin(), registers.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// The clamp to 16 means a CdbLength byte of, say, 20 still gives a 16-byte view instead of running
// past cdbBytes.
std::span<const std::uint8_t> ScsiRequestFields::cdb() const {
  return std::span<const std::uint8_t>(cdbBytes).first(
      std::min<std::size_t>(cdbLength, sb::kCdbCapacity));
}

// DataIn values 3 to 255 give nothing, which IsSendable treats as a request that cannot be sent.
std::optional<Direction> ScsiRequestFields::direction() const {
  switch (dataIn) {
    case sb::kDataInDirection:
      return Direction::kIn;
    case sb::kDataOut:
      return Direction::kOut;
    case sb::kNoData:
      return Direction::kNone;
    default:
      return std::nullopt;
  }
}

// Neither bit means no transfer; both bits (flags 6) give nothing. Other bits, such as the 48-bit
// and DMA flags, do not affect the direction.
std::optional<Direction> AtaRequestFields::direction() const {
  const bool in = flags & ab::kFlagDataIn;
  const bool out = flags & ab::kFlagDataOut;
  if (in && out) return std::nullopt;
  return in ? Direction::kIn : out ? Direction::kOut : Direction::kNone;
}

// The command is a copy of only the first CdbLength bytes, clamped to 16, not the whole CDB array.
RequestSummary Summarize(const ScsiRequestFields& r) {
  const auto cdb = r.cdb();
  return {{cdb.begin(), cdb.end()}, r.direction(), r.transferLength, r.timeoutSeconds};
}

// Only the current task file is traced; a 48-bit command's previous registers are left out of the
// summary.
RequestSummary Summarize(const AtaRequestFields& r) {
  return {{r.current.begin(), r.current.end()}, r.direction(), r.transferLength, r.timeoutSeconds};
}

// The reverse of ScsiRequestFields::direction for the three named directions; kNone breaks out of
// the switch to reach kNoData.
std::uint8_t DataInOf(Direction direction) {
  switch (direction) {
    case Direction::kIn:
      return sb::kDataInDirection;
    case Direction::kOut:
      return sb::kDataOut;
    case Direction::kNone:
      break;
  }
  return sb::kNoData;
}

// PathId, Lun, ScsiStatus, DataBuffer and SenseInfoOffset are not read. All 16 CDB bytes are
// copied whatever CdbLength says, so bytes past the command survive a decode and encode round
// trip.
std::optional<ScsiRequestFields> DecodeScsiBlock(std::span<const std::uint8_t> block) {
  if (block.size() < sb::kSize) return std::nullopt;
  ScsiRequestFields r;
  r.targetId = block[sb::kTargetId];
  r.senseInfoLength = block[sb::kSenseInfoLength];
  r.cdbLength = block[sb::kCdbLength];
  r.dataIn = block[sb::kDataIn];
  r.transferLength = ReadLe32(block, sb::kDataTransferLength);
  r.timeoutSeconds = ReadLe32(block, sb::kTimeOutValue);
  std::copy_n(block.begin() + sb::kCdb, sb::kCdbCapacity, r.cdbBytes.begin());
  return r;
}

std::optional<AtaRequestFields> DecodeAtaBlock(std::span<const std::uint8_t> block) {
  if (block.size() < ab::kSize) return std::nullopt;
  AtaRequestFields r;
  r.flags = ReadLe16(block, ab::kAtaFlags);
  r.transferLength = ReadLe32(block, ab::kDataTransferLength);
  r.timeoutSeconds = ReadLe32(block, ab::kTimeOutValue);
  r.previous = ReadTaskFile(block, ab::kPreviousTaskFile);
  r.current = ReadTaskFile(block, ab::kCurrentTaskFile);
  return r;
}

// The optional direction converts to false only when it is empty; an engaged kNone still passes.
// Example: CdbLength 12, DataIn 1, 512 bytes with a 512-byte buffer passes; 513 bytes or CdbLength
// 7 fails.
bool IsSendable(const ScsiRequestFields& request, std::size_t bufferSize) {
  return sb::IsValidCdbLength(request.cdbLength) && request.direction() &&
         request.transferLength <= bufferSize;
}

bool IsSendable(const AtaRequestFields& request, std::size_t bufferSize) {
  return request.direction() && request.transferLength <= bufferSize;
}

// A short block and a request that cannot be sent both give nothing, so the caller cannot tell
// them apart.
std::optional<ScsiRequestFields> DecodeScsiRequest(std::span<const std::uint8_t> block,
                                                   std::size_t bufferSize) {
  auto request = DecodeScsiBlock(block);
  if (!request || !IsSendable(*request, bufferSize)) return std::nullopt;
  return request;
}

std::optional<AtaRequestFields> DecodeAtaRequest(std::span<const std::uint8_t> block,
                                                 std::size_t bufferSize) {
  auto request = DecodeAtaBlock(block);
  if (!request || !IsSendable(*request, bufferSize)) return std::nullopt;
  return request;
}

// The block must hold at least 80 bytes. Zeroing it first leaves PathId, Lun, ScsiStatus,
// DataBuffer and the sense area at zero. Length is the 44-byte header, and SenseInfoOffset is
// always 48.
void EncodeScsiBlock(const ScsiRequestFields& r, std::span<std::uint8_t> block) {
  std::fill_n(block.begin(), sb::kSize, 0);
  WriteLe16(block, sb::kLength, sb::kHeaderLength);
  block[sb::kTargetId] = r.targetId;
  block[sb::kCdbLength] = r.cdbLength;
  block[sb::kSenseInfoLength] = r.senseInfoLength;
  block[sb::kDataIn] = r.dataIn;
  WriteLe32(block, sb::kDataTransferLength, r.transferLength);
  WriteLe32(block, sb::kTimeOutValue, r.timeoutSeconds);
  WriteLe32(block, sb::kSenseInfoOffset, sb::kSenseArea);
  std::copy(r.cdbBytes.begin(), r.cdbBytes.end(), block.begin() + sb::kCdb);
}

void EncodeAtaBlock(const AtaRequestFields& r, std::span<std::uint8_t> block) {
  std::fill_n(block.begin(), ab::kSize, 0);
  // Unlike the SCSI block, the ATA Length is the whole 40-byte block.
  WriteLe16(block, ab::kLength, ab::kSize);
  WriteLe16(block, ab::kAtaFlags, r.flags);
  WriteLe32(block, ab::kDataTransferLength, r.transferLength);
  WriteLe32(block, ab::kTimeOutValue, r.timeoutSeconds);
  WriteTaskFile(block, ab::kPreviousTaskFile, r.previous);
  WriteTaskFile(block, ab::kCurrentTaskFile, r.current);
}

void WriteScsiOutcome(std::span<std::uint8_t> block, const ScsiOutcome& outcome) {
  WriteLe32(block, sb::kDataTransferLength, outcome.transferred);
  block[sb::kScsiStatus] = outcome.scsiStatus;
  if (!outcome.sense) return;
  // The offset comes from the block itself, not the layout's 48. An offset inside the header or
  // past the end leaves the sense area and its length as they were.
  const std::size_t senseAt = ReadLe32(block, sb::kSenseInfoOffset);
  if (senseAt < sb::kHeaderLength || senseAt >= block.size()) return;
  // Example: SenseInfoLength 24 at offset 48 of an 80-byte block gives room 24. A 32-byte sense
  // copies 24 bytes; an 18-byte one copies 18 and sets the length to 18.
  const std::size_t room =
      std::min<std::size_t>(block[sb::kSenseInfoLength], block.size() - senseAt);
  const std::size_t n = std::min(room, outcome.sense->size());
  std::copy_n(outcome.sense->begin(), n, block.begin() + static_cast<std::ptrdiff_t>(senseAt));
  block[sb::kSenseInfoLength] = static_cast<std::uint8_t>(n);
}

// The sense is left empty here; ReadScsiSense reads it separately.
ScsiOutcome ReadScsiOutcome(std::span<const std::uint8_t> block) {
  return {ReadLe32(block, sb::kDataTransferLength), block[sb::kScsiStatus], std::nullopt};
}

// Uses the same bounds as WriteScsiOutcome, so after a write it returns exactly the bytes written,
// for example 24 bytes at offset 48.
std::span<const std::uint8_t> ReadScsiSense(std::span<const std::uint8_t> block) {
  const std::size_t senseAt = ReadLe32(block, sb::kSenseInfoOffset);
  if (senseAt < sb::kHeaderLength || senseAt >= block.size()) return {};
  const std::size_t n = std::min<std::size_t>(block[sb::kSenseInfoLength], block.size() - senseAt);
  return block.subspan(senseAt, n);
}

// Overwrites the request's registers in place, so the returned status lands in the command byte,
// offset 38.
void WriteAtaOutcome(std::span<std::uint8_t> block, const TaskFile& registers) {
  WriteTaskFile(block, ab::kCurrentTaskFile, registers);
}

}  // namespace zentrova::platform
