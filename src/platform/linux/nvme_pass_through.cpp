// LinuxPlatform: NVMe admin commands on the controller's character device
// (/dev/nvmeN) and the controller's PCI Express link, both found through
// sysfs from the drive's block device.

#include <fcntl.h>
#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/linux/backend_state.h"
#include "platform/linux/block_inventory.h"
#include "platform/linux/failure_reasons.h"
#include "platform/linux/linux_platform.h"

namespace zentrova::platform::linux_backend {

namespace {

// The kernel's own default when a command asks for none.
constexpr std::uint32_t kDefaultTimeoutMs = 0;

// The namespace of a block device "nvme0n1": its nsid attribute, else the
// number after the last 'n' of its name.
std::optional<std::uint32_t> NamespaceOf(DeviceView& view, const Disk& disk) {
  if (const auto nsid = NumberAttribute(view, disk.device, "nsid")) {
    return static_cast<std::uint32_t>(*nsid);
  }
  const std::string& name = disk.device.sysname;
  const auto at = name.find_last_of('n');
  if (at == std::string::npos || at + 1 >= name.size()) return std::nullopt;
  const std::string digits = name.substr(at + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(std::stoul(digits));
}

// A file descriptor closed on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// "8.0 GT/s PCIe" -> 3. Each generation doubles the rate from 2.5 GT/s
// (generation 3 has 8 GT/s with a leaner encoding).
std::optional<std::uint32_t> GenerationOfSpeed(const std::string& speed) {
  struct Step {
    const char* prefix;
    std::uint32_t generation;
  };
  constexpr Step kSteps[] = {{"2.5 GT/s", 1}, {"5.0 GT/s", 2},  {"5 GT/s", 2},    {"8.0 GT/s", 3},
                             {"8 GT/s", 3},   {"16.0 GT/s", 4}, {"32.0 GT/s", 5}, {"64.0 GT/s", 6}};
  for (const Step& s : kSteps) {
    if (speed.starts_with(s.prefix)) return s.generation;
  }
  return std::nullopt;
}

}  // namespace

PassThroughResult LinuxPlatform::NvmeAdmin(Handle h, const NvmeAdminCommand& command,
                                           NvmeCompletion& completion,
                                           std::span<std::uint8_t> data) {
  const Disk* disk = impl_->DiskOf(h);
  if (!disk) return PassThroughResult::Failure();
  const auto controller = impl_->view->Ancestor(disk->device, "nvme");
  if (!controller || controller->devnode.empty()) {
    return PassThroughResult::Failure(FailureReason::kNotSupported);
  }
  std::uint32_t nsid = command.nsid;
  if (command.handleNamespace) {
    const auto own = NamespaceOf(*impl_->view, *disk);
    if (!own) return PassThroughResult::Failure(FailureReason::kNotSupported);
    nsid = *own;
  }
  const Fd fd(::open(impl_->Path(controller->devnode).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return PassThroughResult::Failure(ReasonOfErrno(errno));

  // The data lands in a scratch buffer first: a failed command leaves the
  // caller's buffer as it was.
  std::vector<std::uint8_t> scratch(data.size(), 0);
  nvme_admin_cmd cmd{};
  cmd.opcode = command.opcode;
  cmd.nsid = nsid;
  cmd.addr = reinterpret_cast<std::uintptr_t>(scratch.data());
  cmd.data_len = static_cast<std::uint32_t>(scratch.size());
  cmd.cdw10 = command.cdw[0];
  cmd.cdw11 = command.cdw[1];
  cmd.cdw12 = command.cdw[2];
  cmd.cdw13 = command.cdw[3];
  cmd.cdw14 = command.cdw[4];
  cmd.cdw15 = command.cdw[5];
  cmd.timeout_ms = command.timeoutMs ? command.timeoutMs : kDefaultTimeoutMs;
  const int rc = ::ioctl(fd.get(), NVME_IOCTL_ADMIN_CMD, &cmd);
  if (rc < 0) return PassThroughResult::Failure(ReasonOfNvmeErrno(errno));
  // A positive value is the controller's status: the request went through.
  completion.status = static_cast<std::uint16_t>(rc);
  completion.result = cmd.result;
  if (rc == 0) std::copy(scratch.begin(), scratch.end(), data.begin());
  return PassThroughResult::Success();
}

std::optional<PcieLink> LinuxPlatform::ControllerLink(Handle h) {
  const Disk* disk = impl_->DiskOf(h);
  if (!disk || !disk->pciDevice) return std::nullopt;
  DeviceView& view = *impl_->view;
  const auto speed = view.Attribute(*disk->pciDevice, "current_link_speed");
  const auto width = NumberAttribute(view, *disk->pciDevice, "current_link_width");
  if (!speed || !width) return std::nullopt;
  const auto generation = GenerationOfSpeed(*speed);
  if (!generation) return std::nullopt;
  return PcieLink{*generation, static_cast<std::uint32_t>(*width)};
}

std::optional<std::string> LinuxPlatform::PciVendorName(std::uint16_t vendorId) {
  return impl_->pciNames.VendorName(vendorId);
}

}  // namespace zentrova::platform::linux_backend
