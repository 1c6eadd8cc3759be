#pragma once
// An open device node and the SG_IO request on it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/linux/scsi_translation.h"

namespace zentrova::platform::linux_backend {

// A device node opened read-only, non-blocking and close-on-exec: a
// read-write open can spin up a sleeping disk when it is closed, and SG_IO
// needs no more.
class DeviceNode {
 public:
  DeviceNode() = default;
  explicit DeviceNode(const std::string& path);
  ~DeviceNode();
  DeviceNode(DeviceNode&& other) noexcept;
  DeviceNode& operator=(DeviceNode&& other) noexcept;
  DeviceNode(const DeviceNode&) = delete;
  DeviceNode& operator=(const DeviceNode&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The errno of an open that failed; 0 when the node is open.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// What SG_IO reported, or the errno of an ioctl that failed itself.
struct SgResult {
  std::optional<SgOutcome> outcome;
  int error = 0;
};

// Sends one command. `buffer` must hold at least command.transferLength
// bytes; a node that is not open or a smaller buffer is EINVAL.
SgResult SendSgIo(const DeviceNode& node, const SgCommand& command, std::span<std::uint8_t> buffer);

}  // namespace zentrova::platform::linux_backend
