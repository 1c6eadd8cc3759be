/*
 * Finds a storage controller's name by registry lookups under HKLM\SYSTEM\ControlSet001. The
 * instance ID is cut to a device key, the critical device database gives the device's class GUID,
 * and the class driver key whose MatchingDeviceId holds the device key gives its DriverDesc.
 * Without a class GUID the name comes from a fixed Enum\PCI instance key instead. A lookup that
 * finds nothing yields an empty name.
 */
#include "sysinfo/ata_controller_name.h"

#include <optional>

#include "core/text.h"
#include "platform/ascii_case.h"

namespace zentrova::sysinfo {

namespace {

constexpr std::string_view kRegistryRoot = "HKLM\\";
constexpr std::string_view kLoggedRoot = "HKEY_LOCAL_MACHINE\\";
constexpr std::string_view kControlSet = "SYSTEM\\ControlSet001\\";
constexpr std::string_view kCriticalDevicePath = "Control\\CriticalDeviceDatabase\\pci#";
constexpr std::string_view kAhciClassCode = "&cc_0106";  // PCI class 01 06: SATA AHCI
constexpr std::string_view kEnumPath = "Enum\\PCI\\";
// The instance of the one controller that the Enum step can find.
constexpr std::string_view kEnumInstanceSuffix = "&SUBSYS_20F717AA&REV_03\\3&33fd14ca&0&FA";
constexpr std::string_view kClassPath = "Control\\Class\\";
constexpr int kClassDriverKeys = 11;  // "0000" to "0009", then "00010"

std::string Key(std::string_view path) {
  return std::string(kRegistryRoot) + std::string(kControlSet) + std::string(path);
}

// The ClassGUID of the device in the critical device database: the SATA
// AHCI key first, then the key of the device alone.
std::optional<std::string> ClassGuid(platform::SystemInfo& system, const std::string& deviceKey) {
  const std::string base = Key(kCriticalDevicePath) + deviceKey;
  if (auto guid = system.RegistryString(base + std::string(kAhciClassCode), "ClassGUID")) {
    return guid;
  }
  return system.RegistryString(base, "ClassGUID");
}

std::string NameFromEnumKey(platform::SystemInfo& system, const std::string& deviceKey) {
  const std::string key = Key(kEnumPath) + deviceKey + std::string(kEnumInstanceSuffix);
  return system.RegistryString(key, "DeviceDesc").value_or("");
}

std::string NameFromClassDrivers(const core::CoreState& core, platform::SystemInfo& system,
                                 const std::string& deviceKey, const std::string& classGuid) {
  for (int n = 0; n < kClassDriverKeys; ++n) {
    // Appending n to "\000" gives 0000 to 0009 for n below 10 and 00010 for n = 10.
    const std::string driverPath =
        std::string(kClassPath) + classGuid + "\\000" + std::to_string(n);
    const std::optional<std::string> matching =
        system.RegistryString(Key(driverPath), "MatchingDeviceId");
    // A driver key that is missing or names another device is skipped; the first match ends the
    // search.
    if (!matching || !core::Contains(*matching, deviceKey)) continue;
    core.DebugLog("\r\n Get MatchingDeviceId from " + std::string(kLoggedRoot) +
                  std::string(kControlSet) + driverPath);
    return system.RegistryString(Key(driverPath), "DriverDesc").value_or("");
  }
  return {};
}

}  // namespace

std::string ControllerDeviceKey(std::string_view instanceId) {
  const std::string id = platform::ToAsciiLower(core::ReplaceAll(instanceId, "PCI\\", ""));
  // Cut at "&" as a tokenizer does (empty parts are skipped); keep two.
  std::string parts[2];
  std::size_t count = 0;
  std::size_t start = id.find_first_not_of('&');
  // Stops after two parts; with only one, parts[1] stays empty, so "PCI\ROOT" gives "root&".
  while (count < 2 && start != std::string::npos) {
    const std::size_t end = id.find('&', start);
    // When no & follows, end is npos and substr takes the rest of the id.
    parts[count++] = id.substr(start, end - start);
    start = id.find_first_not_of('&', end);
  }
  return parts[0] + "&" + parts[1];
}

std::string GetAtaControllerName(const core::CoreState& core, platform::SystemInfo& system,
                                 std::string_view instanceId) {
  const std::string deviceKey = ControllerDeviceKey(instanceId);
  // The logged key is the critical device path without the AHCI suffix, written with the long root
  // name.
  core.DebugLog("\r\n" + std::string(kLoggedRoot) + std::string(kControlSet) +
                std::string(kCriticalDevicePath) + deviceKey);

  const std::optional<std::string> classGuid = ClassGuid(system, deviceKey);
  // No class GUID under either key: the Enum key's DeviceDesc is the name, empty when absent.
  if (!classGuid) return NameFromEnumKey(system, deviceKey);
  return NameFromClassDrivers(core, system, deviceKey, *classGuid);
}

}  // namespace zentrova::sysinfo
