#pragma once
// The 40-byte ATA request block (request_blocks.h) as an ATA PASS-THROUGH
// (16) command, and the ATA registers that come back in the sense data
// written into the block's current task file. Pure functions over bytes.
//
// ATA PASS-THROUGH (16) CDB:
//   byte 0   0x85
//   byte 1   protocol (bits 4:1), extend (bit 0)
//   byte 2   ck_cond (bit 5), t_type (bit 4), t_dir (bit 3), byte_block (bit 2),
//            t_length (bits 1:0)
//   byte 3,4 features (15:8, 7:0)      byte 5,6  sector count (15:8, 7:0)
//   byte 7,8 LBA low (15:8, 7:0)       byte 9,10 LBA mid (15:8, 7:0)
//   byte 11,12 LBA high (15:8, 7:0)    byte 13 device   byte 14 command
//   byte 15  control

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/linux/scsi_translation.h"
#include "platform/request_codec.h"

namespace zentrova::platform::linux_backend {

namespace ata_cdb {
inline constexpr std::uint8_t kOpcode = 0x85;
inline constexpr std::size_t kLength = 16;
inline constexpr std::size_t kProtocolByte = 1;
inline constexpr std::size_t kFlagsByte = 2;
inline constexpr std::size_t kFeatures = 3;
inline constexpr std::size_t kSectorCount = 5;
inline constexpr std::size_t kLbaLow = 7;
inline constexpr std::size_t kLbaMid = 9;
inline constexpr std::size_t kLbaHigh = 11;
inline constexpr std::size_t kDevice = 13;
inline constexpr std::size_t kCommand = 14;

// Protocols.
inline constexpr std::uint8_t kNonData = 3;
inline constexpr std::uint8_t kPioIn = 4;
inline constexpr std::uint8_t kPioOut = 5;
inline constexpr std::uint8_t kDma = 6;
// Byte 2 bits.
inline constexpr std::uint8_t kCheckCondition = 0x20;
inline constexpr std::uint8_t kDirectionIn = 0x08;
inline constexpr std::uint8_t kByteBlock = 0x04;
inline constexpr std::uint8_t kLengthInSectorCount = 0x02;
inline constexpr std::uint8_t kExtend = 0x01;
}  // namespace ata_cdb

inline constexpr std::uint32_t kAtaSectorBytes = 512;

// The command an ATA block asks for, or nothing when the block is not a
// request that can be sent with a buffer of `bufferSize` bytes
// (request_codec.h) or its transfer is not whole sectors.
std::optional<SgCommand> DecodeAtaBlock(std::span<const std::uint8_t> block,
                                        std::size_t bufferSize);

// The ATA registers after the command: error, count, LBA low/mid/high,
// device, status (the order of a current task file).
using AtaRegisters = TaskFile;

// The registers the sense data returns (descriptor format with the ATA
// status return descriptor, or fixed format with ATA information), or
// nothing when it holds none.
std::optional<AtaRegisters> RegistersFromSense(std::span<const std::uint8_t> sense);

// True when the device behind the adapter took the command: it completed
// and was not refused as an unknown opcode or field (an adapter without
// ATA pass-through).
bool AtaReachedDevice(const SgOutcome& outcome);

// Writes the returned registers into the block's current task file. Without
// returned registers a command that reached the device reads as "ready, no
// error".
void WriteBackAta(std::span<std::uint8_t> block, const SgOutcome& outcome);

}  // namespace zentrova::platform::linux_backend
