#pragma once
// The 40-byte ATA request block (request_blocks.h) as an ATA PASS-THROUGH
// (16) command (the layout of platform/sat_cdb.h), always with CK_COND so
// that the device's registers come back in the sense data, and those
// registers written into the block's current task file. Pure functions
// over bytes.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/linux/scsi_translation.h"
#include "platform/request_codec.h"

namespace zentrova::platform::linux_backend {

inline constexpr std::uint32_t kAtaSectorBytes = 512;

// The command an ATA block asks for, or nothing when the block is not a
// request that can be sent with a buffer of `bufferSize` bytes
// (request_codec.h) or its transfer is not whole sectors.
std::optional<SgCommand> DecodeAtaBlock(std::span<const std::uint8_t> block,
                                        std::size_t bufferSize);

// True when the device behind the adapter took the command: it completed
// and was not refused as an unknown opcode or field (an adapter without
// ATA pass-through).
bool AtaReachedDevice(const SgOutcome& outcome);

// Writes the registers the device returned (sat_status_return.h) into the
// block's current task file: a check condition that reports an error sets
// the error bit even when the sense holds no registers. Without returned
// registers or an error, a command that reached the device reads as
// "ready, no error".
void WriteBackAta(std::span<std::uint8_t> block, const SgOutcome& outcome);

}  // namespace zentrova::platform::linux_backend
