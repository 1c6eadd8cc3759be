#include "platform/linux/scsi_translation.h"

#include <algorithm>
#include <limits>

#include "platform/request_blocks.h"

namespace zentrova::platform::linux_backend {

namespace sb = scsi_block;

namespace {
constexpr std::uint32_t kMsPerSecond = 1000;
}

std::uint32_t TimeoutMs(std::uint32_t seconds) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  return seconds > kMax / kMsPerSecond ? kMax : seconds * kMsPerSecond;
}

std::optional<SgCommand> DecodeScsiBlock(std::span<const std::uint8_t> block,
                                         std::size_t bufferSize) {
  if (block.size() < sb::kSize) return std::nullopt;
  SgCommand c;
  c.cdbLength = block[sb::kCdbLength];
  if (!sb::IsValidCdbLength(c.cdbLength)) return std::nullopt;
  std::copy_n(block.begin() + sb::kCdb, c.cdbLength, c.cdb.begin());
  c.transferLength = ReadLe32(block, sb::kDataTransferLength);
  if (c.transferLength > bufferSize) return std::nullopt;
  switch (block[sb::kDataIn]) {
    case sb::kDataInDirection:
      c.direction = DataDirection::kIn;
      break;
    case sb::kDataOut:
      c.direction = DataDirection::kOut;
      break;
    case sb::kNoData:
      c.direction = DataDirection::kNone;
      break;
    default:
      return std::nullopt;
  }
  if (c.transferLength == 0) c.direction = DataDirection::kNone;
  if (c.direction == DataDirection::kNone) c.transferLength = 0;
  c.timeoutMs = TimeoutMs(ReadLe32(block, sb::kTimeOutValue));
  return c;
}

bool Completed(const SgOutcome& outcome) {
  if (outcome.hostStatus != kHostOk) return false;
  const std::uint16_t driver = outcome.driverStatus & kDriverStatusMask;
  return driver == kDriverOk || driver == kDriverSoft || driver == kDriverSense;
}

void WriteBackScsi(std::span<std::uint8_t> block, const SgCommand& command,
                   const SgOutcome& outcome) {
  const std::int64_t residual = std::max<std::int32_t>(outcome.residual, 0);
  const std::int64_t transferred =
      std::max<std::int64_t>(static_cast<std::int64_t>(command.transferLength) - residual, 0);
  WriteLe32(block, sb::kDataTransferLength, static_cast<std::uint32_t>(transferred));
  block[sb::kScsiStatus] = outcome.scsiStatus;

  const std::size_t senseAt = ReadLe32(block, sb::kSenseInfoOffset);
  if (senseAt < sb::kHeaderLength || senseAt >= block.size()) return;
  const std::size_t room =
      std::min<std::size_t>(block[sb::kSenseInfoLength], block.size() - senseAt);
  const std::size_t n = std::min(room, outcome.sense.size());
  std::copy_n(outcome.sense.begin(), n, block.begin() + static_cast<std::ptrdiff_t>(senseAt));
  block[sb::kSenseInfoLength] = static_cast<std::uint8_t>(n);
}

}  // namespace zentrova::platform::linux_backend
