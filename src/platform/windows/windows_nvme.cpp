// NVMe on Windows: admin commands as the protocol-specific storage query,
// the controller's PCI Express link from its device properties, and the
// PCI vendor names of the pci.ids file shipped beside the program
// (shipped_files.cpp).

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/pci_ids.h"
#include "platform/windows/nvme_query.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/win32_errors.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

namespace {

constexpr std::string_view kPciPrefix = "PCI\\";
constexpr std::string_view kPciIdsName = "pci.ids";
// A larger file is not a PCI ID database (Debian's is about 1.5 MB).
constexpr std::size_t kPciIdsCap = 16 * 1024 * 1024;
// The link status register's speed codes: 1 is 2.5 GT/s (Gen 1) up to 6,
// 64 GT/s (Gen 6); the code is the generation.
constexpr std::uint32_t kLastLinkSpeedCode = 6;

WinHandle ToWin(Handle h) { return static_cast<WinHandle>(h); }

}  // namespace

PassThroughResult WindowsPlatform::SendNvmeQuery(Handle h, const NvmeQuery& query,
                                                 std::uint32_t timeoutMs,
                                                 NvmeCompletion& completion,
                                                 std::span<std::uint8_t> data) {
  std::vector<std::uint8_t> buffer = QueryBuffer(query);
  std::uint32_t returned = 0;
  const bool sent =
      timeoutMs == 0
          ? api_.DeviceIoControl(ToWin(h), ioctl::kStorageQueryProperty, buffer, buffer, &returned)
          : api_.DeviceIoControlWithin(ToWin(h), ioctl::kStorageQueryProperty, buffer, buffer,
                                       &returned, timeoutMs);
  if (!sent) {
    // Our own watchdog cancels a query still pending at its time-out.
    const std::uint32_t error = api_.GetLastError();
    if (timeoutMs != 0 && error == error::kOperationAborted) {
      return PassThroughResult::Failure(FailureReason::kTimedOut);
    }
    return PassThroughResult::Failure(ReasonOfError(error));
  }
  const std::span<const std::uint8_t> answered(buffer.data(),
                                               std::min<std::size_t>(returned, buffer.size()));
  const std::optional<NvmeAnswer> answer = ReadAnswer(answered, query);
  if (!answer) return PassThroughResult::Failure(FailureReason::kIoError);
  std::copy(answer->data.begin(), answer->data.end(), data.begin());
  completion = {answer->dw0, 0, std::nullopt};
  return PassThroughResult::Success();
}

// A command Windows has no query for fails as not supported, as Windows
// would refuse it; a command the controller answers with an error status
// fails the request, and the reason is then the system's. A log page the
// driver refuses through the device's property (a driver that does not
// take it answers "not supported" or "invalid parameter") is asked once
// through the adapter's, and the completion says so.
PassThroughResult WindowsPlatform::NvmeAdmin(Handle h, const NvmeAdminCommand& command,
                                             NvmeCompletion& completion,
                                             std::span<std::uint8_t> data) {
  const std::optional<NvmeQuery> query = QueryOfCommand(command, data.size());
  if (!query) return PassThroughResult::Failure(FailureReason::kNotSupported);
  const PassThroughResult first = SendNvmeQuery(h, *query, command.timeoutMs, completion, data);
  const std::optional<NvmeQuery> fallback = FallbackQuery(*query);
  if (first || first.reason != FailureReason::kNotSupported || !fallback) return first;
  const PassThroughResult second = SendNvmeQuery(h, *fallback, command.timeoutMs, completion, data);
  if (second) completion.fallback = NvmeRoute::kAdapterProperty;
  return second;
}

// The instance ID of the present disk whose device number is `number`.
std::optional<std::string> WindowsPlatform::DiskInstanceOf(const DeviceNumber& number) {
  for (const std::string& path : PresentInterfaces(InterfaceClass::kDisk)) {
    const Handle h = Open(path, Access::kNone);
    if (h == kInvalidHandle) continue;
    const std::optional<DeviceNumber> found = GetDeviceNumber(h);
    Close(h);
    if (found && found->deviceType == number.deviceType &&
        found->deviceNumber == number.deviceNumber) {
      return InterfaceInstanceId(path);
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> WindowsPlatform::LinkProperty(DevInst devInst, const DevPropKey& key) {
  std::array<std::uint8_t, 4> value{};
  std::uint32_t type = 0;
  std::uint32_t size = value.size();
  if (api_.CM_Get_DevNode_PropertyW(devInst, key, &type, value, &size, 0) != cr::kSuccess ||
      type != kDevpropTypeUint32 || size != value.size()) {
    return std::nullopt;
  }
  return ReadLe32(value, 0);
}

// The link of the PCI function the disk sits on directly (an NVMe
// controller); a disk behind anything else (a SATA port, USB) has none of
// its own.
std::optional<PcieLink> WindowsPlatform::ControllerLink(Handle h) {
  const std::optional<DeviceNumber> number = GetDeviceNumber(h);
  if (!number) return std::nullopt;
  const std::optional<std::string> disk = DiskInstanceOf(*number);
  const std::optional<std::string> controller = disk ? Parent(*disk) : std::nullopt;
  if (!controller || !StartsWithIgnoringAsciiCase(*controller, kPciPrefix)) return std::nullopt;
  DevInst devInst = 0;
  if (api_.CM_Locate_DevNodeA(&devInst, *controller, kCmLocateDevnodeNormal) != cr::kSuccess) {
    return std::nullopt;
  }
  const auto speed = LinkProperty(devInst, kDevpkeyPciCurrentLinkSpeed);
  const auto width = LinkProperty(devInst, kDevpkeyPciCurrentLinkWidth);
  if (!speed || !width || *speed == 0 || *speed > kLastLinkSpeedCode || *width == 0) {
    return std::nullopt;
  }
  return PcieLink{*speed, *width};
}

std::optional<std::string> WindowsPlatform::PciVendorName(std::uint16_t vendorId) {
  std::lock_guard lock(pciMutex_);
  if (!pciVendors_) {
    const auto text = ReadShippedFile(kPciIdsName, kPciIdsCap);
    pciVendors_ = text ? ReadPciVendors(*text) : std::map<std::uint16_t, std::string>{};
  }
  const auto it = pciVendors_->find(vendorId);
  if (it == pciVendors_->end()) return std::nullopt;
  return it->second;
}

}  // namespace zentrova::platform::windows
