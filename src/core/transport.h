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
#include "core/row_device.h"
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

// Sends the requests of a scan, one drive at a time. A device that lets a
// request time out is asked nothing more in the scan: a dead stick would
// otherwise hold the scan for every time-out of every command. Requests
// to it fail at once, as timed out, without reaching the backend.
class Transport {
 public:
  // `diagnostics`, when given, is told once per drive of each reason its
  // failed requests gave, and when a device stops answering.
  explicit Transport(platform::Storage& storage, const Diagnostics* diagnostics = nullptr);

  // The volume handle that commands go to (set per drive), the drive's
  // letter for the diagnostics, and the device it reaches when known (the
  // letters of one disk share their device's silence).
  void SetHandle(platform::Handle handle, char letter = '?',
                 std::optional<DeviceKey> device = std::nullopt);
  platform::Handle handle() const { return handle_; }
  // Once `stop` is set, every request fails without being sent.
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
  // An NVMe admin command on the handle; true when it went through (the
  // completion then holds the controller's status).
  bool SendNvme(const platform::NvmeAdminCommand& command, platform::NvmeCompletion& completion,
                std::span<std::uint8_t> data);
  std::optional<platform::FailureReason> lastFailure() const { return lastFailure_; }
  // Whether the current drive's device stopped answering in this scan.
  bool Silent() const;

  // The SCSI block's DataTransferLength after a command: the number of
  // bytes transferred (the requested length when the request failed).
  std::uint32_t transferred() const { return scsi_.transferLength(); }
  // The response bytes 0 to transferred-1, never beyond the buffer.
  std::span<const std::uint8_t> Response() const;

 private:
  // The request goes nowhere: the dialog was closed, or the device fell
  // silent. Notes the failure like a sent one.
  bool Held();
  bool Note(const platform::PassThroughResult& result, std::string_view kind);
  void FallSilent();

  platform::Storage& storage_;
  const Diagnostics* diagnostics_;
  const std::atomic<bool>* stop_ = nullptr;
  platform::Handle handle_ = platform::kInvalidHandle;
  char letter_ = '?';
  std::optional<DeviceKey> device_;
  std::optional<platform::FailureReason> lastFailure_;
  std::set<std::pair<std::string_view, platform::FailureReason>> told_;
  // The devices (or, for a drive whose device is unknown, the letters)
  // that let a request time out in this scan.
  std::set<DeviceKey> silentDevices_;
  std::set<char> silentLetters_;
  ScsiRequest scsi_;
  AtaRequest ata_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace zentrova::core
