#pragma once
// The command transport: the 80-byte SCSI request block, the 40-byte ATA
// request block and the 65546-byte data buffer, shared by every command of
// a scan. A command writes only the header fields and CDB bytes it needs;
// everything else keeps what the previous command of the drive left.
//
// The blocks keep the 32-bit layout of request_blocks.h byte for byte. Its
// DataBuffer field cannot hold a 64-bit address, so the field stays 0 and
// the backend receives the data buffer beside the block.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "platform/direction.h"
#include "platform/platform.h"
#include "platform/request_blocks.h"

namespace zentrova::core {

inline constexpr std::size_t kDataBufferSize = 65546;

// The direction of a SCSI command (written as the block's DataIn value).
using Direction = platform::Direction;

class ScsiRequest {
 public:
  // Clears the block and sets the header of a drive's first command:
  // target ID 1, 24 sense bytes at offset 48, time-out 10 seconds.
  void SetUp();
  void SetCdbLength(std::uint8_t length);
  void SetDirection(Direction direction);
  void SetTransferLength(std::uint32_t length);
  // Writes CDB bytes from position 0; later positions keep their values.
  void SetCdb(std::span<const std::uint8_t> bytes);

  std::uint8_t cdbLength() const { return bytes_[platform::scsi_block::kCdbLength]; }
  std::uint32_t transferLength() const;
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, platform::scsi_block::kSize> bytes_{};
};

class AtaRequest {
 public:
  static constexpr std::uint32_t kSectorBytes = 512;
  // Fills the whole block before a drive's first ATA command: length 40,
  // transfer length 512, time-out 3 seconds, task files zero.
  void SetUp();
  void SetFlags(std::uint16_t flags);
  void SetTransferLength(std::uint32_t length);
  // Features, sector count, LBA low, LBA mid, LBA high, device, command.
  void SetTaskFile(const std::array<std::uint8_t, 7>& taskFile);
  // After a command: the device's status, which the backend returns in the
  // command byte of the current task file.
  std::uint8_t status() const { return bytes_[platform::ata_block::kCommandByte]; }

  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, platform::ata_block::kSize> bytes_{};
};

class Transport {
 public:
  // `diagnostics`, when given, is told once per drive of each reason its
  // failed requests gave.
  explicit Transport(platform::Storage& storage, const Diagnostics* diagnostics = nullptr);

  // The volume handle that commands go to (set per drive), and the drive's
  // letter for the diagnostics.
  void SetHandle(platform::Handle handle, char letter = '?');
  platform::Handle handle() const { return handle_; }
  // Once `*stop` is set, every request fails without reaching the device.
  void SetStop(const std::atomic<bool>* stop) { stop_ = stop; }

  ScsiRequest& scsi() { return scsi_; }
  AtaRequest& ata() { return ata_; }
  std::span<std::uint8_t> buffer() { return buffer_; }
  std::span<const std::uint8_t> buffer() const { return buffer_; }

  void Fill(std::uint8_t byte);

  // Send the request on the handle; true when the request succeeded. Every
  // failure counts alike; its reason, when the backend gave one, is kept.
  bool SendScsi();
  bool SendAta();
  std::optional<platform::FailureReason> lastFailure() const { return lastFailure_; }

  // The SCSI block's DataTransferLength after a command: the number of
  // bytes transferred (the requested length when the request failed).
  std::uint32_t transferred() const { return scsi_.transferLength(); }
  // The response bytes 0 to transferred-1, never beyond the buffer.
  std::span<const std::uint8_t> Response() const;

 private:
  bool Note(const platform::PassThroughResult& result, std::string_view kind);
  bool Stopped() const { return stop_ && stop_->load(); }

  platform::Storage& storage_;
  const Diagnostics* diagnostics_;
  const std::atomic<bool>* stop_ = nullptr;
  platform::Handle handle_ = platform::kInvalidHandle;
  char letter_ = '?';
  std::optional<platform::FailureReason> lastFailure_;
  std::set<std::pair<std::string_view, platform::FailureReason>> told_;
  ScsiRequest scsi_;
  AtaRequest ata_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace zentrova::core
