// Device interfaces (SetupAPI) and device instances (the configuration
// manager) of the Windows backend.

#include <array>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

namespace {

// Room for a device ID or a property text; Windows' own IDs are at most
// 200 characters, the property texts of the association at most 4096.
constexpr std::size_t kIdRoom = 4096;
// Buffer size for a registry property; DevNodeProperty reads once into this room and never grows
// it.
constexpr std::size_t kPropertyRoom = 4096;
// Room in UTF-16 units for the veto name that CM_Request_Device_EjectW fills in.
constexpr std::size_t kVetoNameRoom = 260;
// First guess for an interface path; Enumerate enlarges it when SetupAPI reports
// ERROR_INSUFFICIENT_BUFFER.
constexpr std::size_t kDetailPathRoom = 1024;

// Any value other than kCdrom and kFloppy, kDisk included, falls through to the disk interface
// GUID.
const Guid& GuidOf(InterfaceClass c) {
  switch (c) {
    case InterfaceClass::kCdrom:
      return kGuidDevinterfaceCdrom;
    case InterfaceClass::kFloppy:
      return kGuidDevinterfaceFloppy;
    case InterfaceClass::kDisk:
      break;
  }
  return kGuidDevinterfaceDisk;
}

// kDeviceDesc, and any value not listed, falls through to the device-description property.
std::uint32_t CmPropertyOf(DeviceProperty p) {
  switch (p) {
    case DeviceProperty::kClass:
      return kCmDrpClass;
    case DeviceProperty::kFriendlyName:
      return kCmDrpFriendlyName;
    case DeviceProperty::kDeviceDesc:
      break;
  }
  return kCmDrpDeviceDesc;
}

// One present interface: its path and the instance ID of its device.
struct FoundInterface {
  std::string path;
  // Empty when both attempts of SetupDiGetDeviceInstanceIdA fail; the interface is still reported.
  std::optional<std::string> instanceId;
};

// The present interfaces of a class through one device information set,
// destroyed before returning.
std::vector<FoundInterface> Enumerate(Win32Api& api, const Guid& guid) {
  std::vector<FoundInterface> found;
  // Asks only for present devices, listed by device interface rather than by setup class.
  const DevInfoSet set = api.SetupDiGetClassDevsA(guid, kDigcfPresent | kDigcfDeviceInterface);
  // A set that failed to open yields an empty list, and there is nothing to destroy.
  if (set == kInvalidWinHandle) return found;
  DeviceInterfaceData data;
  // The loop ends at the first index the enumeration refuses, whether the list is exhausted or an
  // error occurred.
  for (std::uint32_t index = 0; api.SetupDiEnumDeviceInterfaces(set, guid, index, data); ++index) {
    std::vector<char> path(kDetailPathRoom, '\0');
    std::uint32_t required = 0;
    DevInfoData info;
    if (!api.SetupDiGetDeviceInterfaceDetailA(set, data, path, &required, &info)) {
      // `required` counts the detail structure's fixed header as well as the path, so the path
      // buffer needs `required` minus that header. Other errors, or a size no larger than the
      // header, skip only this interface; later indices are still tried.
      if (api.GetLastError() != error::kInsufficientBuffer || required <= kInterfaceDetailHeader) {
        continue;
      }
      path.assign(required - kInterfaceDetailHeader, '\0');
      if (!api.SetupDiGetDeviceInterfaceDetailA(set, data, path, &required, &info)) continue;
    }
    FoundInterface itf{TextUntilZero(path), std::nullopt};
    std::vector<char> id(kIdRoom, '\0');
    if (api.SetupDiGetDeviceInstanceIdA(set, info, id, &required)) {
      itf.instanceId = TextUntilZero(id);
    } else if (api.GetLastError() == error::kInsufficientBuffer && required > id.size()) {
      id.assign(required, '\0');
      if (api.SetupDiGetDeviceInstanceIdA(set, info, id, &required)) {
        itf.instanceId = TextUntilZero(id);
      }
    }
    found.push_back(std::move(itf));
  }
  // Every path past the invalid-set check reaches this line, so the set is destroyed exactly once.
  api.SetupDiDestroyDeviceInfoList(set);
  return found;
}

}  // namespace

// Only the paths are kept; the instance IDs found alongside them are dropped.
std::vector<std::string> WindowsPlatform::PresentInterfaces(InterfaceClass c) {
  std::vector<std::string> paths;
  for (FoundInterface& itf : Enumerate(api_, GuidOf(c))) paths.push_back(std::move(itf.path));
  return paths;
}

std::vector<std::string> WindowsPlatform::HostControllerPaths() {
  std::vector<std::string> paths;
  for (FoundInterface& itf : Enumerate(api_, kGuidDevinterfaceUsbHostController)) {
    paths.push_back(std::move(itf.path));
  }
  return paths;
}

// The boundary asks by path: the interface is found again among the
// present interfaces of every class.
std::optional<std::string> WindowsPlatform::InterfaceInstanceId(const std::string& path) {
  // Each call re-enumerates up to three classes from scratch and matches paths ignoring ASCII
  // case. A match can still return nullopt when that interface's instance ID could not be read.
  for (InterfaceClass c :
       {InterfaceClass::kDisk, InterfaceClass::kCdrom, InterfaceClass::kFloppy}) {
    for (const FoundInterface& itf : Enumerate(api_, GuidOf(c))) {
      if (EqualsIgnoringAsciiCase(itf.path, path)) return itf.instanceId;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> WindowsPlatform::DevNodeProperty(
    const std::string& instanceId, std::uint32_t property) {
  DevInst devInst = 0;
  // An instance ID that does not resolve to a devnode gives no property.
  if (api_.CM_Locate_DevNodeA(&devInst, instanceId, kCmLocateDevnodeNormal) != cr::kSuccess) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> value(kPropertyRoom, 0);
  std::uint32_t type = 0;
  // Goes in as the buffer's room and comes back as the property's length.
  auto length = static_cast<std::uint32_t>(value.size());
  if (api_.CM_Get_DevNode_Registry_PropertyA(devInst, property, &type, value, &length, 0) !=
      cr::kSuccess) {
    return std::nullopt;
  }
  // The min keeps the result within the buffer even if the reported length exceeds it.
  value.resize(std::min<std::size_t>(length, value.size()));
  return value;
}

std::optional<std::string> WindowsPlatform::Property(const std::string& instanceId,
                                                     DeviceProperty property) {
  const auto value = DevNodeProperty(instanceId, CmPropertyOf(property));
  if (!value) return std::nullopt;
  // The property bytes are reinterpreted as chars and read as text up to the first zero.
  const std::span<const std::uint8_t> bytes(*value);
  return TextUntilZero(
      std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::uint32_t> WindowsPlatform::RemovalPolicy(const std::string& instanceId) {
  const auto value = DevNodeProperty(instanceId, kCmDrpRemovalPolicy);
  // A value shorter than four bytes is not a usable DWORD; otherwise its first four bytes are read
  // little-endian.
  if (!value || value->size() < sizeof(std::uint32_t)) return std::nullopt;
  return ReadLe32(*value, 0);
}

std::optional<std::string> WindowsPlatform::DeviceId(DevInst devInst) {
  std::vector<char> id(kIdRoom, '\0');
  if (api_.CM_Get_Device_IDA(devInst, id, 0) != cr::kSuccess) return std::nullopt;
  return TextUntilZero(id);
}

std::optional<std::string> WindowsPlatform::Parent(const std::string& instanceId) {
  DevInst child = 0, parent = 0;
  // Short-circuit order: the parent is looked up only after the child has been located.
  if (api_.CM_Locate_DevNodeA(&child, instanceId, kCmLocateDevnodeNormal) != cr::kSuccess ||
      api_.CM_Get_Parent(&parent, child, 0) != cr::kSuccess) {
    return std::nullopt;
  }
  return DeviceId(parent);
}

// One attempt; the caller decides whether to try again.
EjectOutcome WindowsPlatform::RequestEject(const std::string& instanceId) {
  DevInst devInst = 0;
  if (api_.CM_Locate_DevNodeA(&devInst, instanceId, kCmLocateDevnodeNormal) != cr::kSuccess) {
    return EjectOutcome::kFailed;
  }
  // Starting at "unknown" lets an unchanged value mean that no component vetoed.
  std::uint32_t vetoType = kPnpVetoTypeUnknown;
  std::array<char16_t, kVetoNameRoom> vetoName{};
  const std::uint32_t result = api_.CM_Request_Device_EjectW(devInst, &vetoType, vetoName, 0);
  // Success counts only when no veto type was reported as well.
  if (result == cr::kSuccess && vetoType == kPnpVetoTypeUnknown) return EjectOutcome::kEjected;
  // A veto type that has been set counts as a veto even if the call returned success.
  if (result == cr::kRemoveVetoed || vetoType != kPnpVetoTypeUnknown) return EjectOutcome::kVetoed;
  return EjectOutcome::kFailed;
}

}  // namespace zentrova::platform::windows
