/*
 * Wraps a device node's file descriptor with move-only ownership and issues one SG_IO ioctl on it.
 * SendSgIo copies the command's CDB and points the kernel at a local 64-byte sense buffer and the
 * caller's data buffer. It then copies status, residual and the written sense bytes into an
 * SgOutcome. A failing ioctl returns its errno with no outcome.
 */
#include "platform/linux/sg_device.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace zentrova::platform::linux_backend {

namespace {
constexpr std::size_t kSenseCapacity = 64;

int SgDirection(Direction direction) {
  switch (direction) {
    case Direction::kIn:
      return SG_DXFER_FROM_DEV;
    case Direction::kOut:
      return SG_DXFER_TO_DEV;
    case Direction::kNone:
      break;
  }
  return SG_DXFER_NONE;
}
}  // namespace

DeviceNode::DeviceNode(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}

DeviceNode::~DeviceNode() {
  if (fd_ >= 0) ::close(fd_);
}

DeviceNode::DeviceNode(DeviceNode&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0)) {}

DeviceNode& DeviceNode::operator=(DeviceNode&& other) noexcept {
  if (this != &other) {
    // The descriptor held before the move is closed so it is not leaked when another one replaces
    // it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

SgResult SendSgIo(const DeviceNode& node, const SgCommand& command,
                  std::span<std::uint8_t> buffer) {
  if (!node.is_open() || buffer.size() < command.transferLength) return {std::nullopt, EINVAL};
  std::array<std::uint8_t, 16> cdb = command.cdb;
  std::array<std::uint8_t, kSenseCapacity> sense{};
  sg_io_hdr_t io{};
  io.interface_id = 'S';
  io.dxfer_direction = SgDirection(command.direction);
  io.cmd_len = command.cdbLength;
  io.mx_sb_len = static_cast<unsigned char>(sense.size());
  io.dxfer_len = command.transferLength;
  // With no transfer the kernel gets a null data pointer, whatever the buffer holds.
  io.dxferp = command.transferLength ? buffer.data() : nullptr;
  io.cmdp = cdb.data();
  io.sbp = sense.data();
  io.timeout = command.timeoutMs;
  if (::ioctl(node.fd(), SG_IO, &io) < 0) return {std::nullopt, errno};
  SgOutcome out;
  out.scsiStatus = io.status;
  out.hostStatus = io.host_status;
  out.driverStatus = io.driver_status;
  out.residual = io.resid;
  // sb_len_wr is clamped to the local buffer's size before the copy.
  const std::size_t written = std::min<std::size_t>(io.sb_len_wr, sense.size());
  out.sense.assign(sense.begin(), sense.begin() + static_cast<std::ptrdiff_t>(written));
  return {std::move(out), 0};
}

}  // namespace zentrova::platform::linux_backend
