#include "platform/capture/recording_platform.h"

#include <algorithm>

#include "platform/request_blocks.h"
#include "platform/sim/sha256.h"

namespace zentrova::platform::capture {

namespace {

constexpr std::string_view kDrivePrefix = "\\\\.\\";

std::string DirectionText(bool in, bool out) { return in ? "in" : out ? "out" : "none"; }

std::optional<std::string> Payload(bool out, std::uint32_t transfer,
                                   std::span<const std::uint8_t> buffer) {
  if (!out) return std::nullopt;
  return sim::Sha256Hex(buffer.first(std::min<std::size_t>(transfer, buffer.size())));
}

}  // namespace

Handle RecordingPlatform::Open(const std::string& path, Access access) {
  const Handle h = inner_.Open(path, access);
  const bool drive = path.size() == kDrivePrefix.size() + 2 && path.starts_with(kDrivePrefix) &&
                     path.back() == ':';
  if (h != kInvalidHandle && drive) letters_[h] = path[kDrivePrefix.size()];
  return h;
}

void RecordingPlatform::Close(Handle handle) {
  letters_.erase(handle);
  inner_.Close(handle);
}

bool RecordingPlatform::ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                        std::span<std::uint8_t> buffer) {
  namespace sb = scsi_block;
  sim::CommandRecord r;
  r.kind = sim::CommandRecord::Kind::kScsi;
  r.drive = letters_.contains(h) ? letters_[h] : '?';
  if (block.size() >= sb::kSize) {
    const std::size_t n = std::min<std::size_t>(block[sb::kCdbLength], sb::kCdbCapacity);
    r.cdb.assign(block.begin() + sb::kCdb, block.begin() + sb::kCdb + n);
    const bool in = block[sb::kDataIn] == sb::kDataInDirection;
    const bool out = block[sb::kDataIn] == sb::kDataOut;
    r.direction = DirectionText(in, out);
    r.transfer = ReadLe32(block, sb::kDataTransferLength);
    r.timeout = ReadLe32(block, sb::kTimeOutValue);
    r.payloadSha256 = Payload(out, r.transfer, buffer);
  } else {
    r.direction = "none";
  }
  r.ok = inner_.ScsiPassThrough(h, block, buffer);
  if (block.size() >= sb::kSize) r.transferred = ReadLe32(block, sb::kDataTransferLength);
  commands_.push_back(std::move(r));
  return commands_.back().ok;
}

bool RecordingPlatform::AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                       std::span<std::uint8_t> buffer) {
  namespace ab = ata_block;
  sim::CommandRecord r;
  r.kind = sim::CommandRecord::Kind::kAta;
  r.drive = letters_.contains(h) ? letters_[h] : '?';
  if (block.size() >= ab::kSize) {
    r.taskFile.assign(block.begin() + ab::kCurrentTaskFile,
                      block.begin() + ab::kCurrentTaskFile + ab::kTaskFileBytes);
    const std::uint16_t flags = ReadLe16(block, ab::kAtaFlags);
    const bool in = flags & ab::kFlagDataIn;
    const bool out = !in && (flags & ab::kFlagDataOut);
    r.direction = DirectionText(in, out);
    r.transfer = ReadLe32(block, ab::kDataTransferLength);
    r.timeout = ReadLe32(block, ab::kTimeOutValue);
    r.payloadSha256 = Payload(out, r.transfer, buffer);
  } else {
    r.direction = "none";
  }
  r.ok = inner_.AtaPassThrough(h, block, buffer);
  if (block.size() >= ab::kSize) r.transferred = ReadLe32(block, ab::kDataTransferLength);
  commands_.push_back(std::move(r));
  return commands_.back().ok;
}

}  // namespace zentrova::platform::capture
