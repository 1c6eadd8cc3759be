// RecordingPlatform: device instances, the USB hub requests and the system
// information.

#include "platform/ascii_case.h"
#include "platform/capture/recording_platform.h"
#include "platform/sim/machine_text.h"

namespace zentrova::platform::capture {

// Paths match without regard to case. A new entry starts with no device number or instance ID. The
// returned reference points into captured_.interfaces and can be invalidated by a later append.
CapturedInterface& RecordingPlatform::InterfaceAt(InterfaceClass c, const std::string& path) {
  for (CapturedInterface& i : captured_.interfaces) {
    if (EqualsIgnoringAsciiCase(i.path, path)) return i;
  }
  captured_.interfaces.push_back({c, path, std::nullopt, std::nullopt});
  return captured_.interfaces.back();
}

std::vector<std::string> RecordingPlatform::PresentInterfaces(InterfaceClass c) {
  // Each wrapper asks inner_ first, records what it got and returns the answer unchanged, so the
  // caller sees the real backend's behaviour.
  std::vector<std::string> paths = inner_.PresentInterfaces(c);
  for (const std::string& path : paths) InterfaceAt(c, path);
  return paths;
}

std::optional<std::string> RecordingPlatform::InterfaceInstanceId(const std::string& path) {
  auto answer = inner_.InterfaceInstanceId(path);
  for (CapturedInterface& i : captured_.interfaces) {
    // A failed lookup stores an empty value, so a later successful answer for the same path can
    // still fill it.
    if (EqualsIgnoringAsciiCase(i.path, path) && !i.instanceId) i.instanceId = answer;
  }
  return answer;
}

std::optional<std::string> RecordingPlatform::Property(const std::string& id, DeviceProperty p) {
  auto answer = inner_.Property(id, p);
  // Failures leave no trace here: no instance entry is created for a property that was not
  // answered.
  if (!answer) return answer;
  CapturedInstance& instance = captured_.instances[ToAsciiLower(id)];
  switch (p) {
    case DeviceProperty::kClass:
      // The first successful answer of each property is kept; later differing answers are not
      // recorded.
      if (!instance.className) instance.className = answer;
      break;
    case DeviceProperty::kFriendlyName:
      if (!instance.friendlyName) instance.friendlyName = answer;
      break;
    case DeviceProperty::kDeviceDesc:
      if (!instance.deviceDesc) instance.deviceDesc = answer;
      break;
  }
  return answer;
}

std::optional<std::uint32_t> RecordingPlatform::RemovalPolicy(const std::string& id) {
  auto answer = inner_.RemovalPolicy(id);
  if (answer) {
    CapturedInstance& instance = captured_.instances[ToAsciiLower(id)];
    if (!instance.removalPolicy) instance.removalPolicy = answer;
  }
  return answer;
}

std::optional<std::string> RecordingPlatform::Parent(const std::string& id) {
  auto answer = inner_.Parent(id);
  // emplace keeps the first parent recorded for an ID, folded so that IDs differing only in case
  // share one entry.
  if (answer) captured_.parents.emplace(ToAsciiLower(id), *answer);
  return answer;
}

CapturedHub* RecordingPlatform::HubOf(Handle h) {
  const HubHandle* hub = TargetAs<HubHandle>(h);
  // Only hub handles are recorded; operator[] creates the hub's entry on first use, and any other
  // handle yields null, so callers skip recording.
  return hub ? &captured_.hubs[hub->key] : nullptr;
}

CapturedPort* RecordingPlatform::PortOf(Handle h, std::uint32_t port) {
  CapturedHub* hub = HubOf(h);
  return hub ? &hub->ports[port] : nullptr;
}

std::optional<std::string> RecordingPlatform::HcdDriverKeyName(Handle h) {
  auto answer = inner_.HcdDriverKeyName(h);
  if (const HostControllerHandle* hc = TargetAs<HostControllerHandle>(h)) {
    CapturedHostController& captured = captured_.hostControllers[hc->number];
    if (!captured.driverKeyName) captured.driverKeyName = answer;
    // The asked flag is set even when the answer failed, while the name keeps the first successful
    // one.
    captured.driverKeyAsked = true;
  }
  return answer;
}

std::optional<std::string> RecordingPlatform::RootHubName(Handle h) {
  auto answer = inner_.RootHubName(h);
  if (const HostControllerHandle* hc = TargetAs<HostControllerHandle>(h)) {
    CapturedHostController& captured = captured_.hostControllers[hc->number];
    if (!captured.rootHubName) captured.rootHubName = answer;
  }
  return answer;
}

std::optional<std::uint8_t> RecordingPlatform::HubPortCount(Handle h) {
  auto answer = inner_.HubPortCount(h);
  if (CapturedHub* hub = HubOf(h)) {
    // The count keeps the first success, and the failure flag stays set once any call failed, so
    // both outcomes can be replayed.
    if (!hub->portCount) hub->portCount = answer;
    if (!answer) hub->portCountFailed = true;
  }
  return answer;
}

std::optional<UsbNodeConnection> RecordingPlatform::NodeConnection(Handle h, std::uint32_t port) {
  auto answer = inner_.NodeConnection(h, port);
  if (CapturedPort* p = PortOf(h, port)) {
    if (!p->connection) p->connection = answer;
    if (!answer) p->connectionFailed = true;
  }
  return answer;
}

std::optional<std::string> RecordingPlatform::NodeConnectionName(Handle h, std::uint32_t port) {
  auto answer = inner_.NodeConnectionName(h, port);
  if (CapturedPort* p = PortOf(h, port); p && !p->hubName) p->hubName = answer;
  return answer;
}

std::optional<std::vector<std::uint8_t>> RecordingPlatform::DescriptorFromNode(
    Handle h, std::uint32_t port, std::uint16_t wValue, std::uint16_t wIndex,
    std::uint16_t wLength) {
  auto answer = inner_.DescriptorFromNode(h, port, wValue, wIndex, wLength);
  if (CapturedPort* p = PortOf(h, port); p && answer) {
    std::vector<std::uint8_t>& kept = p->descriptors[wValue];
    // The longest answer per wValue is kept: a 9-byte request followed by a 32-byte one keeps the
    // 32 bytes. wIndex is not part of the key.
    if (answer->size() > kept.size()) kept = *answer;
  }
  return answer;
}

std::optional<OsVersion> RecordingPlatform::VersionExtended() {
  auto answer = inner_.VersionExtended();
  CapturedSystem& system = captured_.system;
  // Only the first call is recorded, success or failure; the asked flag tells a failed answer
  // apart from one never requested.
  if (!system.extendedAsked) system.extended = answer;
  system.extendedAsked = true;
  return answer;
}

std::optional<OsVersion> RecordingPlatform::VersionPlain() {
  auto answer = inner_.VersionPlain();
  CapturedSystem& system = captured_.system;
  if (!system.plainAsked) system.plain = answer;
  system.plainAsked = true;
  return answer;
}

std::optional<OsVersion> RecordingPlatform::VersionActual() {
  auto answer = inner_.VersionActual();
  CapturedSystem& system = captured_.system;
  if (!system.actualAsked) system.actual = answer;
  system.actualAsked = true;
  return answer;
}

std::optional<std::string> RecordingPlatform::RegistryString(const std::string& key,
                                                             const std::string& value) {
  auto answer = inner_.RegistryString(key, value);
  if (!answer) return answer;
  CapturedRegistryKey& k = captured_.system.registry[ToAsciiLower(key)];
  // Key and value names keep the spelling first asked; emplace keeps the first text read for each
  // folded value name.
  if (k.name.empty()) k.name = key;
  k.values.emplace(ToAsciiLower(value), CapturedRegistryValue{value, *answer});
  return answer;
}

std::optional<std::string> RecordingPlatform::NativeOsName() {
  auto answer = inner_.NativeOsName();
  // The first successful name is kept; a failure leaves it unset, so a later success can still
  // fill it.
  if (!captured_.system.nativeName) captured_.system.nativeName = answer;
  return answer;
}

std::optional<std::tm> RecordingPlatform::LocalTime() {
  auto answer = inner_.LocalTime();
  // The outer optional is set on the first call, so a failed time conversion is recorded as an
  // empty inner value and not overwritten later.
  if (!captured_.system.clock) captured_.system.clock = answer;
  return answer;
}

}  // namespace zentrova::platform::capture
