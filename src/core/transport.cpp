#include "core/transport.h"

#include <algorithm>

namespace zentrova::core {

namespace sb = platform::scsi_block;
namespace ab = platform::ata_block;

namespace {
constexpr std::uint8_t kScsiTargetId = 1;
constexpr std::uint8_t kScsiSenseLength = 24;
constexpr std::uint32_t kScsiTimeoutSeconds = 10;
constexpr std::uint32_t kAtaTimeoutSeconds = 3;
}  // namespace

void ScsiRequest::SetUp() {
  bytes_.fill(0);
  platform::WriteLe16(bytes_, sb::kLength, sb::kHeaderLength);
  bytes_[sb::kTargetId] = kScsiTargetId;
  bytes_[sb::kSenseInfoLength] = kScsiSenseLength;
  platform::WriteLe32(bytes_, sb::kTimeOutValue, kScsiTimeoutSeconds);
  platform::WriteLe32(bytes_, sb::kSenseInfoOffset, sb::kSenseArea);
}

void ScsiRequest::SetCdbLength(std::uint8_t length) { bytes_[sb::kCdbLength] = length; }

void ScsiRequest::SetDirection(Direction direction) {
  bytes_[sb::kDataIn] = static_cast<std::uint8_t>(direction);
}

void ScsiRequest::SetTransferLength(std::uint32_t length) {
  platform::WriteLe32(bytes_, sb::kDataTransferLength, length);
}

void ScsiRequest::SetCdb(std::span<const std::uint8_t> bytes) {
  const std::size_t n = std::min(bytes.size(), sb::kCdbCapacity);
  std::copy_n(bytes.begin(), n, bytes_.begin() + sb::kCdb);
}

void ScsiRequest::SetCdbByte(std::size_t index, std::uint8_t value) {
  bytes_.at(sb::kCdb + index) = value;
}

std::uint32_t ScsiRequest::transferLength() const {
  return platform::ReadLe32(bytes_, sb::kDataTransferLength);
}

void AtaRequest::SetUp() {
  bytes_.fill(0);
  platform::WriteLe16(bytes_, ab::kLength, ab::kSize);
  platform::WriteLe32(bytes_, ab::kDataTransferLength, kSectorBytes);
  platform::WriteLe32(bytes_, ab::kTimeOutValue, kAtaTimeoutSeconds);
}

void AtaRequest::SetFlags(std::uint16_t flags) { platform::WriteLe16(bytes_, ab::kAtaFlags, flags); }

void AtaRequest::SetTransferLength(std::uint32_t length) {
  platform::WriteLe32(bytes_, ab::kDataTransferLength, length);
}

void AtaRequest::SetTaskFile(const std::array<std::uint8_t, 7>& taskFile) {
  std::copy(taskFile.begin(), taskFile.end(), bytes_.begin() + ab::kCurrentTaskFile);
}

Transport::Transport(platform::Storage& storage)
    : storage_(storage), buffer_(kDataBufferSize, 0) {}

void Transport::Fill(std::uint8_t byte) { std::fill(buffer_.begin(), buffer_.end(), byte); }

bool Transport::SendScsi() { return storage_.ScsiPassThrough(handle_, scsi_.bytes(), buffer_); }

bool Transport::SendAta() { return storage_.AtaPassThrough(handle_, ata_.bytes(), buffer_); }

std::span<const std::uint8_t> Transport::Response() const {
  const std::size_t n = std::min<std::size_t>(transferred(), buffer_.size());
  return std::span<const std::uint8_t>(buffer_).first(n);
}

}  // namespace zentrova::core
