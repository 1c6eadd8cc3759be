#pragma once
// The two pass-through request blocks (layouts in request_blocks.h) as
// fields: one decoder and one encoder of each block, the check that a
// request can be sent, and the writer of what a completed request leaves
// in its block. Every backend reads and writes the blocks through these.
//
// A request that cannot be sent is a failed request, in every backend:
// a SCSI CDB length outside the list, a data direction the block does not
// name (a DataIn value other than 0, 1, 2; AtaFlags with both data-in and
// data-out), or a transfer longer than the data buffer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/direction.h"
#include "platform/request_blocks.h"

namespace zentrova::platform {

using TaskFile = std::array<std::uint8_t, ata_block::kTaskFileBytes>;

// The request fields of a SCSI block, as written.
struct ScsiRequestFields {
  std::uint8_t targetId = 0;
  std::uint8_t senseInfoLength = 0;
  std::uint8_t cdbLength = 0;
  std::uint8_t dataIn = scsi_block::kNoData;
  std::uint32_t transferLength = 0;
  std::uint32_t timeoutSeconds = 0;
  std::array<std::uint8_t, scsi_block::kCdbCapacity> cdbBytes{};

  // The first CdbLength bytes, at most 16.
  std::span<const std::uint8_t> cdb() const;
  // Nothing when DataIn names no direction.
  std::optional<Direction> direction() const;

  bool operator==(const ScsiRequestFields&) const = default;
};

// The request fields of an ATA block, as written.
struct AtaRequestFields {
  std::uint16_t flags = 0;
  std::uint32_t transferLength = 0;
  std::uint32_t timeoutSeconds = 0;
  TaskFile previous{};
  TaskFile current{};

  // Nothing when the flags ask for data-in and data-out at once.
  std::optional<Direction> direction() const;

  bool operator==(const AtaRequestFields&) const = default;
};

// What a trace keeps of a request, whichever block it came in.
struct RequestSummary {
  std::vector<std::uint8_t> command;  // SCSI: the CDB's first CdbLength bytes; ATA: the task file
  std::optional<Direction> direction;
  std::uint32_t transferLength = 0;
  std::uint32_t timeoutSeconds = 0;
};

RequestSummary Summarize(const ScsiRequestFields& request);
RequestSummary Summarize(const AtaRequestFields& request);

// The DataIn byte of a direction.
std::uint8_t DataInOf(Direction direction);

// The fields of a block; nothing when the block is shorter than its layout.
std::optional<ScsiRequestFields> DecodeScsiBlock(std::span<const std::uint8_t> block);
std::optional<AtaRequestFields> DecodeAtaBlock(std::span<const std::uint8_t> block);

// True when the request can be sent with a data buffer of `bufferSize`
// bytes (see above).
bool IsSendable(const ScsiRequestFields& request, std::size_t bufferSize);
bool IsSendable(const AtaRequestFields& request, std::size_t bufferSize);

// Decoding and the check together: the request, or nothing when the block
// is short or the request cannot be sent.
std::optional<ScsiRequestFields> DecodeScsiRequest(std::span<const std::uint8_t> block,
                                                   std::size_t bufferSize);
std::optional<AtaRequestFields> DecodeAtaRequest(std::span<const std::uint8_t> block,
                                                 std::size_t bufferSize);

// A whole block from its fields: the header lengths and the sense offset
// of the layout, every other byte zero. `block` holds at least the layout.
void EncodeScsiBlock(const ScsiRequestFields& request, std::span<std::uint8_t> block);
void EncodeAtaBlock(const AtaRequestFields& request, std::span<std::uint8_t> block);

// What a completed SCSI request leaves in its block.
struct ScsiOutcome {
  std::uint32_t transferred = 0;  // DataTransferLength
  std::uint8_t scsiStatus = 0;
  // The sense bytes returned: written at SenseInfoOffset, at most
  // SenseInfoLength of them, and SenseInfoLength set to the number
  // written. Nothing leaves the sense area and its length as they were.
  std::optional<std::span<const std::uint8_t>> sense;
};

void WriteScsiOutcome(std::span<std::uint8_t> block, const ScsiOutcome& outcome);
// The transferred length and the status of a SCSI block (not its sense).
ScsiOutcome ReadScsiOutcome(std::span<const std::uint8_t> block);
// The sense bytes of a SCSI block: SenseInfoLength bytes at SenseInfoOffset,
// cut at the block's end (empty when the offset is outside the block).
std::span<const std::uint8_t> ReadScsiSense(std::span<const std::uint8_t> block);

// The ATA registers after a command (error, sector count, LBA low, mid,
// high, device, status) into the current task file.
void WriteAtaOutcome(std::span<std::uint8_t> block, const TaskFile& registers);

}  // namespace zentrova::platform
