// The emulated Windows: the USB host controllers as the interface class
// GUID_DEVINTERFACE_USB_HOST_CONTROLLER lists them, beside their old
// names "\\.\HCD<n>".

#include <charconv>

#include "platform/ascii_case.h"
#include "platform/windows/emulated_windows.h"

namespace zentrova::platform::windows {

namespace {

// The emulation's interface path of host controller n:
// kInterfacePrefix + n + kInterfaceSuffix.
constexpr std::string_view kInterfacePrefix = "\\\\?\\pci#ven_8086&dev_zen0#hcd";
constexpr std::string_view kInterfaceSuffix = "#{3abf6f2d-71c4-462a-8a92-1e6861e6af27}";
constexpr std::string_view kHcdName = "\\\\.\\HCD";
// As many controllers as the program asks by name.
constexpr std::uint32_t kControllersAsked = 10;

std::string HcdName(std::uint32_t n) { return std::string(kHcdName) + std::to_string(n); }

}  // namespace

std::vector<std::string> EmulatedWindows::HostControllerInterfaces() {
  std::vector<std::string> paths;
  if (faults_.noHostControllerInterfaces) return paths;
  for (std::uint32_t n = 0; n < kControllersAsked; ++n) {
    const Handle h = machine_.Open(HcdName(n), Access::kWrite);
    if (h == kInvalidHandle) continue;
    machine_.Close(h);
    paths.push_back(std::string(kInterfacePrefix) + std::to_string(n) +
                    std::string(kInterfaceSuffix));
  }
  return paths;
}

std::optional<std::string> EmulatedWindows::HcdNameOfInterface(const std::string& path) {
  if (path.size() <= kInterfacePrefix.size() + kInterfaceSuffix.size() ||
      !StartsWithIgnoringAsciiCase(path, kInterfacePrefix) ||
      !EqualsIgnoringAsciiCase(path.substr(path.size() - kInterfaceSuffix.size()),
                               kInterfaceSuffix)) {
    return std::nullopt;
  }
  const char* first = path.data() + kInterfacePrefix.size();
  const char* last = path.data() + path.size() - kInterfaceSuffix.size();
  std::uint32_t n = 0;
  const auto [end, error] = std::from_chars(first, last, n);
  if (error != std::errc() || end != last) return std::nullopt;
  return HcdName(n);
}

bool EmulatedWindows::IsHcdName(const std::string& path) {
  return StartsWithIgnoringAsciiCase(path, kHcdName);
}

}  // namespace zentrova::platform::windows
