// The emulated Windows: SetupAPI's interface sets and the configuration
// manager's device nodes.

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

// Only the disk, CD-ROM and floppy interface GUIDs map to a machine interface class. Any other
// GUID yields nullopt, including the USB host controller GUID, which SetupDiGetClassDevsA handles
// separately.
std::optional<InterfaceClass> ClassOf(const Guid& guid) {
  if (guid == kGuidDevinterfaceDisk) return InterfaceClass::kDisk;
  if (guid == kGuidDevinterfaceCdrom) return InterfaceClass::kCdrom;
  if (guid == kGuidDevinterfaceFloppy) return InterfaceClass::kFloppy;
  return std::nullopt;
}

// CM_Request_Device_EjectW copies this name into the caller's buffer when the machine vetoes an
// eject.
const char16_t kVetoName[] = u"Zentrova test veto";

}  // namespace

// The set holds a snapshot of the interface paths taken now, so later enumeration and detail calls
// read this list and not the machine. Paths are filled only when DIGCF_DEVICEINTERFACE and
// DIGCF_PRESENT are both set and DIGCF_ALLCLASSES is not. Otherwise the set is still a valid,
// empty handle that must be released with SetupDiDestroyDeviceInfoList, or OpenHandles keeps
// counting it.
DevInfoSet EmulatedWindows::SetupDiGetClassDevsA(const Guid& classGuid, std::uint32_t flags) {
  Object set;
  set.kind = Object::Kind::kDevInfoSet;
  set.guid = classGuid;
  const std::optional<InterfaceClass> c = ClassOf(classGuid);
  const bool present =
      (flags & kDigcfDeviceInterface) && (flags & kDigcfPresent) && !(flags & kDigcfAllClasses);
  if (present && c) set.interfaces = machine_.PresentInterfaces(*c);
  // The host controller GUID is not known to ClassOf, so its list comes from
  // HostControllerInterfaces instead.
  if (present && classGuid == kGuidDevinterfaceUsbHostController) {
    set.interfaces = HostControllerInterfaces();
  }
  return Add(std::move(set));
}

// The index is stored in data.reserved, and SetupDiGetDeviceInterfaceDetailA later uses it to pick
// the path. Asking with a GUID other than the set's, or with an index past the end, ends the
// enumeration with ERROR_NO_MORE_ITEMS. For example, a set of two paths answers for indexes 0 and
// 1 and stops at 2.
bool EmulatedWindows::SetupDiEnumDeviceInterfaces(DevInfoSet handle, const Guid& interfaceClass,
                                                  std::uint32_t index, DeviceInterfaceData& data) {
  const std::optional<Object> set = Find(handle, Object::Kind::kDevInfoSet);
  if (!set) return Fail(error::kInvalidHandle);
  if (!(interfaceClass == set->guid) || index >= set->interfaces.size()) {
    return Fail(error::kNoMoreItems);
  }
  data.interfaceClassGuid = interfaceClass;
  data.flags = kSpintActive;
  data.reserved = index;
  return true;
}

bool EmulatedWindows::SetupDiGetDeviceInterfaceDetailA(DevInfoSet handle,
                                                       const DeviceInterfaceData& data,
                                                       std::span<char> devicePath,
                                                       std::uint32_t* requiredSize,
                                                       DevInfoData* deviceInfo) {
  const std::optional<Object> set = Find(handle, Object::Kind::kDevInfoSet);
  // A bad handle and a bad index both report ERROR_INVALID_PARAMETER here, not
  // ERROR_INVALID_HANDLE.
  if (!set || data.reserved >= set->interfaces.size()) return Fail(error::kInvalidParameter);
  const std::string& path = set->interfaces[data.reserved];
  // The size is reported before the buffer is checked, so a caller can pass an empty span to learn
  // it and then call again. The reported size adds kInterfaceDetailHeader, while devicePath itself
  // only needs the path plus its zero; a 20-character path needs 21 chars.
  if (requiredSize) {
    *requiredSize = static_cast<std::uint32_t>(kInterfaceDetailHeader + path.size() + 1);
  }
  if (devicePath.size() < path.size() + 1) return Fail(error::kInsufficientBuffer);
  std::copy(path.begin(), path.end(), devicePath.begin());
  devicePath[path.size()] = '\0';
  // The devInst is the number DevNodeOf gives the interface's instance ID. It is 0 when the
  // machine knows no instance for the path, and IdOf later rejects 0.
  if (deviceInfo) {
    const std::optional<std::string> id = machine_.InterfaceInstanceId(path);
    deviceInfo->devInst = id ? DevNodeOf(*id) : 0;
  }
  return true;
}

bool EmulatedWindows::SetupDiGetDeviceInstanceIdA(DevInfoSet handle, const DevInfoData& deviceInfo,
                                                  std::span<char> instanceId,
                                                  std::uint32_t* requiredSize) {
  // The set handle must be valid, but the ID is found from the devInst alone, not from the set's
  // contents.
  if (!Find(handle, Object::Kind::kDevInfoSet)) return Fail(error::kInvalidHandle);
  const std::optional<std::string> id = IdOf(deviceInfo.devInst);
  if (!id) return Fail(error::kNoSuchDevinst);
  // As with the interface detail, the size (ID plus zero) is reported before the buffer is
  // checked.
  if (requiredSize) *requiredSize = static_cast<std::uint32_t>(id->size() + 1);
  if (instanceId.size() < id->size() + 1) return Fail(error::kInsufficientBuffer);
  std::copy(id->begin(), id->end(), instanceId.begin());
  instanceId[id->size()] = '\0';
  return true;
}

bool EmulatedWindows::SetupDiDestroyDeviceInfoList(DevInfoSet handle) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(handle);
  // Only a device information set is removed. Any other handle returns false without setting the
  // last error.
  if (it == objects_.end() || it->second->kind != Object::Kind::kDevInfoSet) return false;
  objects_.erase(it);
  return true;
}

// Device nodes are numbered as their IDs are first met.
DevInst EmulatedWindows::DevNodeOf(const std::string& instanceId) {
  std::lock_guard lock(mutex_);
  // The search is linear and compares exactly, so IDs that differ only in case get separate
  // numbers. The number is the index plus one, so 0 is never given: the first ID gets 1, the
  // second 2, and asking for the first again gives 1. Numbers are never reused because devNodes_
  // only grows.
  const auto it = std::find(devNodes_.begin(), devNodes_.end(), instanceId);
  if (it != devNodes_.end()) return static_cast<DevInst>(it - devNodes_.begin() + 1);
  devNodes_.push_back(instanceId);
  return static_cast<DevInst>(devNodes_.size());
}

std::optional<std::string> EmulatedWindows::IdOf(DevInst devInst) {
  std::lock_guard lock(mutex_);
  // 0 and numbers past the end are unknown. Number n maps to devNodes_[n - 1].
  if (devInst == 0 || devInst > devNodes_.size()) return std::nullopt;
  return devNodes_[devInst - 1];
}

std::uint32_t EmulatedWindows::CM_Locate_DevNodeA(DevInst* devInst, const std::string& instanceId,
                                                  std::uint32_t flags) {
  (void)flags;
  // Any non-empty ID gets a number, even one the machine does not know. Locating therefore fails
  // only for a null out-pointer or an empty ID.
  if (!devInst || instanceId.empty()) return cr::kNoSuchDevnode;
  *devInst = DevNodeOf(instanceId);
  return cr::kSuccess;
}

std::uint32_t EmulatedWindows::CM_Get_Parent(DevInst* parent, DevInst child, std::uint32_t flags) {
  (void)flags;
  const std::optional<std::string> id = IdOf(child);
  if (!parent || !id) return cr::kNoSuchDevnode;
  // The parent comes from the machine, and its ID is numbered on first sight, just as in
  // CM_Locate_DevNodeA.
  const std::optional<std::string> parentId = machine_.Parent(*id);
  if (!parentId) return cr::kNoSuchDevnode;
  *parent = DevNodeOf(*parentId);
  return cr::kSuccess;
}

std::uint32_t EmulatedWindows::CM_Get_Device_IDA(DevInst devInst, std::span<char> buffer,
                                                 std::uint32_t flags) {
  (void)flags;
  const std::optional<std::string> id = IdOf(devInst);
  if (!id) return cr::kNoSuchDevnode;
  // No required size is reported. The buffer must hold the ID plus its zero.
  if (buffer.size() < id->size() + 1) return cr::kBufferSmall;
  std::copy(id->begin(), id->end(), buffer.begin());
  buffer[id->size()] = '\0';
  return cr::kSuccess;
}

std::uint32_t EmulatedWindows::CM_Get_DevNode_Registry_PropertyA(
    DevInst devInst, std::uint32_t property, std::uint32_t* valueType,
    std::span<std::uint8_t> buffer, std::uint32_t* length, std::uint32_t flags) {
  (void)flags;
  const std::optional<std::string> id = IdOf(devInst);
  if (!id) return cr::kNoSuchDevnode;
  std::vector<std::uint8_t> value;
  std::uint32_t type = kRegSz;
  // The removal policy is returned as a 4-byte little-endian REG_DWORD. The class, friendly name
  // and description are returned as zero-ended REG_SZ text, and any other property gives
  // CR_NO_SUCH_VALUE.
  if (property == kCmDrpRemovalPolicy) {
    const auto policy = machine_.RemovalPolicy(*id);
    if (!policy) return cr::kNoSuchValue;
    type = kRegDword;
    value.resize(sizeof(std::uint32_t));
    WriteLe32(value, 0, *policy);
  } else {
    // The fallback to kDeviceDesc is taken only for kCmDrpDeviceDesc itself, because the check
    // that follows rejects every other property.
    const auto which = property == kCmDrpClass          ? DeviceProperty::kClass
                       : property == kCmDrpFriendlyName ? DeviceProperty::kFriendlyName
                                                        : DeviceProperty::kDeviceDesc;
    if (property != kCmDrpClass && property != kCmDrpFriendlyName && property != kCmDrpDeviceDesc) {
      return cr::kNoSuchValue;
    }
    const auto text = machine_.Property(*id, which);
    if (!text) return cr::kNoSuchValue;
    value.assign(text->begin(), text->end());
    value.push_back(0);
  }
  if (valueType) *valueType = type;
  // On input *length is the caller's room; on output it is the size needed. Both it and the span
  // must be large enough. For example, the text "Disk" needs 5 bytes, so a length of 4 returns
  // CR_BUFFER_SMALL with *length set to 5.
  if (length) {
    const std::uint32_t room = *length;
    *length = static_cast<std::uint32_t>(value.size());
    if (room < value.size() || buffer.size() < value.size()) return cr::kBufferSmall;
  }
  std::copy(value.begin(), value.end(), buffer.begin());
  return cr::kSuccess;
}

std::uint32_t EmulatedWindows::CM_Request_Device_EjectW(DevInst devInst, std::uint32_t* vetoType,
                                                        std::span<char16_t> vetoName,
                                                        std::uint32_t flags) {
  (void)flags;
  const std::optional<std::string> id = IdOf(devInst);
  if (!id) return cr::kNoSuchDevnode;
  switch (machine_.RequestEject(*id)) {
    case EjectOutcome::kEjected:
      return cr::kSuccess;
    case EjectOutcome::kVetoed: {
      if (vetoType) *vetoType = kPnpVetoOutstandingOpen;
      const std::u16string name(kVetoName);
      // At most size - 1 units are copied, so the zero always fits; an empty span receives
      // nothing. For example, a 5-unit buffer gets the first 4 characters and a zero.
      const std::size_t n = std::min(name.size(), vetoName.empty() ? 0 : vetoName.size() - 1);
      std::copy_n(name.begin(), n, vetoName.begin());
      if (!vetoName.empty()) vetoName[n] = u'\0';
      return cr::kRemoveVetoed;
    }
    // A failed eject, like any outcome outside the switch, falls through to CR_FAILURE.
    case EjectOutcome::kFailed:
      break;
  }
  return cr::kFailure;
}

}  // namespace zentrova::platform::windows
