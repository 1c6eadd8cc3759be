#pragma once
// The 80-byte SCSI request block (request_blocks.h) in the terms of the
// kernel's SG_IO interface, and the outcome of SG_IO written back into the
// block. Pure functions over bytes; the ioctl itself is in sg_device.h.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/direction.h"
#include "platform/request_blocks.h"

namespace zentrova::platform::linux_backend {

// One command as SG_IO takes it.
struct SgCommand {
  std::array<std::uint8_t, 16> cdb{};
  std::uint8_t cdbLength = 0;
  Direction direction = Direction::kNone;
  std::uint32_t transferLength = 0;  // 0 when the direction is kNone
  std::uint32_t timeoutMs = 0;
};

// What SG_IO reported.
struct SgOutcome {
  std::uint8_t scsiStatus = 0;      // status byte of the device
  std::uint16_t hostStatus = 0;     // DID_* of the adapter
  std::uint16_t driverStatus = 0;   // DRIVER_* of the mid layer
  std::int32_t residual = 0;        // requested minus transferred
  std::vector<std::uint8_t> sense;  // the sb_len_wr bytes written
};

// Host and driver status values that the translation tells apart.
inline constexpr std::uint16_t kHostOk = 0x00;
inline constexpr std::uint16_t kDriverOk = 0x00;
inline constexpr std::uint16_t kDriverSoft = 0x02;
inline constexpr std::uint16_t kDriverSense = 0x08;
inline constexpr std::uint16_t kDriverStatusMask = 0x0F;  // above it: suggestions
inline constexpr std::uint8_t kScsiCheckCondition = scsi_block::kStatusCheckCondition;

// Seconds of a request block to the milliseconds of SG_IO, saturating.
std::uint32_t TimeoutMs(std::uint32_t seconds);

// The command a SCSI block asks for, or nothing when the block is not a
// request that can be sent with a buffer of `bufferSize` bytes
// (request_codec.h).
std::optional<SgCommand> DecodeScsiBlock(std::span<const std::uint8_t> block,
                                         std::size_t bufferSize);

// True when the command reached the device and completed there, whatever
// its SCSI status; false for adapter and driver failures (no connect, bus
// busy, time-out, reset, aborted).
bool Completed(const SgOutcome& outcome);

// Writes the transferred length, the SCSI status and the sense bytes back
// into the block, as the system leaves a completed request.
void WriteBackScsi(std::span<std::uint8_t> block, const SgCommand& command,
                   const SgOutcome& outcome);

}  // namespace zentrova::platform::linux_backend
