/*
 * ScsiRequest and AtaRequest write header fields into fixed byte blocks at the layout's offsets,
 * little-endian. Transport owns both blocks and the data buffer, sends a block with the buffer
 * through Storage and keeps the last failure reason. SetHandle starts a drive and resets the
 * reasons already reported, so each kind and reason reaches the diagnostics once per drive.
 */
#include "core/transport.h"

#include <algorithm>

#include "platform/request_codec.h"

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
  bytes_[sb::kDataIn] = platform::DataInOf(direction);
}

void ScsiRequest::SetTransferLength(std::uint32_t length) {
  platform::WriteLe32(bytes_, sb::kDataTransferLength, length);
}

void ScsiRequest::SetCdb(std::span<const std::uint8_t> bytes) {
  // Bytes beyond the CDB capacity are dropped; CDB positions past the given bytes keep their old
  // values.
  const std::size_t n = std::min(bytes.size(), sb::kCdbCapacity);
  std::copy_n(bytes.begin(), n, bytes_.begin() + sb::kCdb);
}

std::uint32_t ScsiRequest::transferLength() const {
  return platform::ReadLe32(bytes_, sb::kDataTransferLength);
}

void AtaRequest::SetUp() {
  bytes_.fill(0);
  platform::WriteLe16(bytes_, ab::kLength, ab::kSize);
  // The transfer length starts at one sector, so a command that moves 512 bytes need not set it.
  platform::WriteLe32(bytes_, ab::kDataTransferLength, kSectorBytes);
  platform::WriteLe32(bytes_, ab::kTimeOutValue, kAtaTimeoutSeconds);
}

void AtaRequest::SetFlags(std::uint16_t flags) {
  platform::WriteLe16(bytes_, ab::kAtaFlags, flags);
}

void AtaRequest::SetTransferLength(std::uint32_t length) {
  platform::WriteLe32(bytes_, ab::kDataTransferLength, length);
}

void AtaRequest::SetTaskFile(const std::array<std::uint8_t, 7>& taskFile) {
  std::copy(taskFile.begin(), taskFile.end(), bytes_.begin() + ab::kCurrentTaskFile);
}

Transport::Transport(platform::Storage& storage, const Diagnostics* diagnostics)
    : storage_(storage), diagnostics_(diagnostics), buffer_(kDataBufferSize, 0) {}

void Transport::SetHandle(platform::Handle handle, char letter) {
  handle_ = handle;
  letter_ = letter;
  told_.clear();
}

void Transport::Fill(std::uint8_t byte) { std::fill(buffer_.begin(), buffer_.end(), byte); }

bool Transport::SendScsi() {
  // A set stop flag returns false before the backend call, leaving lastFailure as the previous
  // command left it.
  if (Stopped()) return false;
  return Note(storage_.ScsiPassThrough(handle_, scsi_.bytes(), buffer_), "SCSI");
}

bool Transport::SendAta() {
  if (Stopped()) return false;
  return Note(storage_.AtaPassThrough(handle_, ata_.bytes(), buffer_), "ATA");
}

bool Transport::Note(const platform::PassThroughResult& result, std::string_view kind) {
  // A success clears the kept reason, so lastFailure describes the most recent request that
  // reached the backend.
  lastFailure_ = result.ok ? std::nullopt : result.reason;
  // emplace reports false for a kind and reason already in the set, which keeps repeats out of the
  // diagnostics.
  if (lastFailure_ && diagnostics_ && told_.emplace(kind, *lastFailure_).second) {
    diagnostics_->Write(
        std::string(1, letter_) + ": " + std::string(kind) +
        " pass-through failed: " + std::string(platform::ReasonText(*lastFailure_)));
  }
  return result.ok;
}

std::span<const std::uint8_t> Transport::Response() const {
  // Clamped to the buffer size: a reported length of 70000 yields 65546 bytes.
  const std::size_t n = std::min<std::size_t>(transferred(), buffer_.size());
  return std::span<const std::uint8_t>(buffer_).first(n);
}

}  // namespace zentrova::core
