#pragma once
// Faults the emulated Windows can inject, as a real machine has them: a
// path that does not open, a control code that fails, a hub that goes
// away in the middle of the walk, a registry key that is missing, an ntdll
// without the volume query, a driver without the NVMe query (or without
// log pages through the device's property), host controllers without
// their old names or without their interface class, a PCI
// function without link properties, a program without administrator
// rights.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::platform::windows {

struct IoctlFault {
  std::uint32_t code = 0;     // the DeviceIoControl code
  std::uint32_t error = 0;    // GetLastError of the failed requests
  std::uint32_t afterOk = 0;  // requests of that code that still go through first
};

struct HubDisconnect {
  std::string name;                 // the hub's name ("USB#ROOT_HUB30#...")
  std::uint32_t afterRequests = 0;  // requests it answers before it is gone
};

struct Faults {
  // CreateFileA refuses these paths (compared without case) with
  // ERROR_ACCESS_DENIED.
  std::vector<std::string> refusedOpens;
  std::vector<IoctlFault> failingIoctls;
  // A disconnected hub fails every later request with
  // ERROR_DEVICE_NOT_CONNECTED and no longer opens.
  std::vector<HubDisconnect> disconnectingHubs;
  // Keys below HKEY_LOCAL_MACHINE (compared without case) that do not
  // exist: RegOpenKeyExA fails with ERROR_FILE_NOT_FOUND.
  std::vector<std::string> missingRegistryKeys;
  // ntdll.dll has no NtQueryVolumeInformationFile.
  bool noVolumeQuery = false;
  // The storage driver does not take the protocol-specific (NVMe) query:
  // it fails with this error, while the other storage queries go through.
  std::optional<std::uint32_t> protocolQueryError;
  // The driver refuses log pages asked through the device's property with
  // this error; through the adapter's they still go through.
  std::optional<std::uint32_t> deviceLogQueryError;
  // The host controllers have no names "\\.\HCD<n>" (CreateFileA fails
  // with ERROR_FILE_NOT_FOUND), or their interface class lists none.
  bool noHcdNames = false;
  bool noHostControllerInterfaces = false;
  // The PCI functions have no link properties (CR_NO_SUCH_VALUE).
  bool noLinkProperties = false;
  // The program runs without administrator rights: a volume or a physical
  // drive opens for queries, but for reading or writing fails with
  // ERROR_ACCESS_DENIED (so pass-through requests, which need a handle
  // opened for both, cannot be sent).
  bool notElevated = false;
};

}  // namespace zentrova::platform::windows
