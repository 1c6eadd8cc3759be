/*
 * Derives an OS description from os-release text and the kernel release. It also reads the
 * mass-storage PCI controllers from sysfs and answers registry queries about them from that list.
 * ControllerRegistryValue lower-cases the key, strips an HKLM or HKEY_LOCAL_MACHINE root and
 * routes the rest to CriticalDevice or ClassKey. Both give nothing for any other value name or an
 * unknown controller.
 */
#include "platform/linux/system_names.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/ascii_case.h"
#include "platform/linux/block_inventory.h"

namespace zentrova::platform::linux_backend {

namespace {

constexpr std::string_view kStorageClassGuid = "{4D36E96A-E325-11CE-BFC1-08002BE10318}";
constexpr std::string_view kCriticalDevices =
    "system\\controlset001\\control\\criticaldevicedatabase\\pci#";
constexpr std::string_view kClassKeys = "system\\controlset001\\control\\class\\";
constexpr std::uint32_t kStorageBaseClass = 0x01;

// The key below HKEY_LOCAL_MACHINE, lower case.
std::optional<std::string> MachineKey(std::string_view key) {
  const std::string lower = ToAsciiLower(key);
  for (std::string_view root : {"hklm\\", "hkey_local_machine\\"}) {
    if (lower.starts_with(root)) return lower.substr(root.size());
  }
  return std::nullopt;
}

std::string Unquote(std::string_view v) {
  // Only a value quoted at both ends with the same mark is unquoted. Inside double quotes a
  // backslash keeps the next character, so "a\"b" gives a"b; single quotes keep backslashes as
  // they are.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    const char quote = v.front();
    v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (quote == '"' && v[i] == '\\' && i + 1 < v.size()) ++i;
      out.push_back(v[i]);
    }
    return out;
  }
  return std::string(v);
}

std::string DeviceKey(const StorageController& c) {
  char text[32];
  // Lower-case hex to match the lowered key: vendor 0x1234 and device 0xabcd give
  // ven_1234&dev_abcd.
  std::snprintf(text, sizeof text, "ven_%04x&dev_%04x", c.vendor, c.device);
  return text;
}

std::string WithClass(const StorageController& c) {
  char text[16];
  // classCode >> 8 drops the low byte, so 0x010601 gives &cc_0106.
  std::snprintf(text, sizeof text, "&cc_%04x", c.classCode >> 8);
  return DeviceKey(c) + text;
}

std::optional<std::string> CriticalDevice(const std::vector<StorageController>& controllers,
                                          std::string_view rest, std::string_view value) {
  if (ToAsciiLower(value) != "classguid") return std::nullopt;
  for (const StorageController& c : controllers) {
    if (rest == DeviceKey(c) || rest == WithClass(c)) return std::string(kStorageClassGuid);
  }
  return std::nullopt;
}

std::optional<std::string> ClassKey(const std::vector<StorageController>& controllers,
                                    std::string_view rest, std::string_view value) {
  const std::string guid = ToAsciiLower(kStorageClassGuid) + "\\";
  if (!rest.starts_with(guid)) return std::nullopt;
  const std::string_view number = rest.substr(guid.size());
  std::size_t index = 0;
  // What follows the GUID must be entirely a decimal index into controllers, so ...\0003 picks the
  // fourth controller; anything else or out of range gives nothing.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
  if (ec != std::errc() || end != number.data() + number.size() || index >= controllers.size()) {
    return std::nullopt;
  }
  const StorageController& c = controllers[index];
  const std::string name = ToAsciiLower(value);
  if (name == "matchingdeviceid") return "pci\\" + WithClass(c);
  // c.name comes from DeviceName, so a controller the ID file does not list gives nothing here.
  if (name == "driverdesc") return c.name;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PrettyName(std::string_view osRelease) {
  std::istringstream lines{std::string(osRelease)};
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("PRETTY_NAME=")) return Unquote(std::string_view(line).substr(12));
  }
  return std::nullopt;
}

std::optional<std::string> OsName(const std::optional<std::string>& prettyName,
                                  const std::optional<std::string>& kernelRelease) {
  std::string kernel;
  // Pretty name P and release R give "P, Linux R"; when only one is present it stands alone.
  if (kernelRelease && !kernelRelease->empty()) kernel = "Linux " + *kernelRelease;
  if (prettyName && !prettyName->empty()) {
    return kernel.empty() ? *prettyName : *prettyName + ", " + kernel;
  }
  if (kernel.empty()) return std::nullopt;
  return kernel;
}

std::vector<StorageController> ReadStorageControllers(DeviceView& view, PciNames& names) {
  std::vector<StorageController> out;
  for (const SysDevice& pci : view.Enumerate("pci")) {
    const auto classCode = HexAttribute(view, pci, "class");
    // Keeps only devices whose top class byte is the storage base class, as 0x010601 >> 16 gives
    // 0x01.
    if (!classCode || (*classCode >> 16) != kStorageBaseClass) continue;
    StorageController c;
    c.classCode = *classCode;
    // A missing vendor or device attribute becomes 0 instead of skipping the controller.
    c.vendor = static_cast<std::uint16_t>(HexAttribute(view, pci, "vendor").value_or(0));
    c.device = static_cast<std::uint16_t>(HexAttribute(view, pci, "device").value_or(0));
    c.name = names.DeviceName(c.vendor, c.device);
    // ClassKey indexes this vector, so its subkey numbers follow the order of view.Enumerate.
    out.push_back(c);
  }
  return out;
}

std::optional<std::string> ControllerRegistryValue(
    const std::vector<StorageController>& controllers, std::string_view key,
    std::string_view value) {
  const auto machine = MachineKey(key);
  if (!machine) return std::nullopt;
  const std::string_view rest(*machine);
  if (rest.starts_with(kCriticalDevices)) {
    return CriticalDevice(controllers, rest.substr(kCriticalDevices.size()), value);
  }
  if (rest.starts_with(kClassKeys))
    return ClassKey(controllers, rest.substr(kClassKeys.size()), value);
  return std::nullopt;
}

}  // namespace zentrova::platform::linux_backend
