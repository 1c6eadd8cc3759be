/*
 * Translates between the request block's SCSI fields and SG_IO terms. DecodeScsiBlock builds an
 * SgCommand from a decoded request. Completed classifies the outcome's host and driver status, and
 * WriteBackScsi stores the transferred length, status and sense bytes into the block.
 */
#include "platform/linux/scsi_translation.h"

#include <algorithm>
#include <limits>

#include "platform/request_codec.h"

namespace zentrova::platform::linux_backend {

namespace {
constexpr std::uint32_t kMsPerSecond = 1000;
}

std::uint32_t TimeoutMs(std::uint32_t seconds) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Saturates instead of wrapping: 5000000 seconds exceeds max/1000 (4294967), so the result is
  // 4294967295 ms.
  return seconds > kMax / kMsPerSecond ? kMax : seconds * kMsPerSecond;
}

std::optional<SgCommand> DecodeScsiBlock(std::span<const std::uint8_t> block,
                                         std::size_t bufferSize) {
  const auto request = DecodeScsiRequest(block, bufferSize);
  if (!request) return std::nullopt;
  SgCommand c;
  c.cdbLength = request->cdbLength;
  std::copy_n(request->cdbBytes.begin(), c.cdbLength, c.cdb.begin());
  c.direction = *request->direction();
  c.transferLength = request->transferLength;
  // Together these keep direction and length consistent: a zero length means no transfer, and
  // kNone forces the length to 0.
  if (c.transferLength == 0) c.direction = Direction::kNone;
  if (c.direction == Direction::kNone) c.transferLength = 0;
  c.timeoutMs = TimeoutMs(request->timeoutSeconds);
  return c;
}

bool Completed(const SgOutcome& outcome) {
  if (outcome.hostStatus != kHostOk) return false;
  const std::uint16_t driver = outcome.driverStatus & kDriverStatusMask;
  return driver == kDriverOk || driver == kDriverSoft || driver == kDriverSense;
}

void WriteBackScsi(std::span<std::uint8_t> block, const SgCommand& command,
                   const SgOutcome& outcome) {
  // A negative residual counts as 0, and transferred floors at 0: length 512 with residual 600
  // writes 0.
  const std::int64_t residual = std::max<std::int32_t>(outcome.residual, 0);
  const std::int64_t transferred =
      std::max<std::int64_t>(static_cast<std::int64_t>(command.transferLength) - residual, 0);
  WriteScsiOutcome(block, {.transferred = static_cast<std::uint32_t>(transferred),
                           .scsiStatus = outcome.scsiStatus,
                           .sense = std::span<const std::uint8_t>(outcome.sense)});
}

}  // namespace zentrova::platform::linux_backend
