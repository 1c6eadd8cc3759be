#pragma once
// The system's own names: the OS name (os-release and kernel release) and
// the storage-controller lookups that the controller-name rules make in the
// registry of the other OS, answered from the PCI devices present.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/device_view.h"
#include "platform/linux/pci_names.h"

namespace zentrova::platform::linux_backend {

// PRETTY_NAME of an os-release text (quotes and escapes removed).
std::optional<std::string> PrettyName(std::string_view osRelease);

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"; either part may be missing.
std::optional<std::string> OsName(const std::optional<std::string>& prettyName,
                                  const std::optional<std::string>& kernelRelease);

// A storage controller on the PCI bus.
struct StorageController {
  std::uint16_t vendor = 0, device = 0;
  std::uint32_t classCode = 0;  // 0x010601
  std::optional<std::string> name;
};

std::vector<StorageController> ReadStorageControllers(DeviceView& view, PciNames& names);

// The registry keys the controller-name lookup reads:
//   HKLM\SYSTEM\ControlSet001\Control\CriticalDeviceDatabase\pci#ven_v&dev_d[&cc_cccc] ClassGUID
//   HKLM\SYSTEM\ControlSet001\Control\Class\{class GUID}\<n> MatchingDeviceId, DriverDesc
// where <n> numbers the storage controllers in enumeration order.
std::optional<std::string> ControllerRegistryValue(
    const std::vector<StorageController>& controllers, std::string_view key,
    std::string_view value);

}  // namespace zentrova::platform::linux_backend
