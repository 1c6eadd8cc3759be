/*
 * Answers the platform's device-tree queries from the machine's interface list: interfaces by
 * class, instance IDs by path, properties, removal policy, parents and eject requests. Each method
 * takes the machine mutex and scans the interfaces in file order, comparing paths and IDs without
 * regard to ASCII case.
 */
#include "platform/ascii_case.h"
#include "platform/sim/sim_machine_impl.h"

namespace zentrova::platform::sim {

std::vector<std::string> SimMachine::PresentInterfaces(InterfaceClass cls) {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> paths;
  for (const Interface& itf : impl_->machine.interfaces) {
    if (itf.interfaceClass == cls) paths.push_back(itf.path);
  }
  return paths;
}

std::optional<std::string> SimMachine::InterfaceInstanceId(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  for (const Interface& itf : impl_->machine.interfaces) {
    // Returns the first match's instanceId, which may itself be empty, so a known path can still
    // yield nothing.
    if (EqualsIgnoringAsciiCase(itf.path, path)) return itf.instanceId;
  }
  return std::nullopt;
}

std::optional<std::string> SimMachine::Property(const std::string& instanceId,
                                                DeviceProperty property) {
  std::lock_guard lock(impl_->mutex);
  const Interface* itf = impl_->InterfaceById(instanceId);
  if (!itf) return std::nullopt;
  switch (property) {
    case DeviceProperty::kClass:
      return itf->className;
    case DeviceProperty::kFriendlyName:
      return itf->friendlyName;
    case DeviceProperty::kDeviceDesc:
      return itf->deviceDesc;
  }
  // Reached only for a property value outside the enumerators handled above.
  return std::nullopt;
}

std::optional<std::uint32_t> SimMachine::RemovalPolicy(const std::string& instanceId) {
  std::lock_guard lock(impl_->mutex);
  const Interface* itf = impl_->InterfaceById(instanceId);
  return itf ? itf->removalPolicy : std::nullopt;
}

std::optional<std::string> SimMachine::Parent(const std::string& instanceId) {
  std::lock_guard lock(impl_->mutex);
  for (const Interface& itf : impl_->machine.interfaces) {
    if (itf.parents.empty()) continue;
    if (itf.instanceId && EqualsIgnoringAsciiCase(*itf.instanceId, instanceId))
      return itf.parents[0];
    // The parents list reads outward from the interface: for ID D with parents P, Q, Parent(D) is
    // P and Parent(P) is Q, while Q gets no answer from this interface.
    for (std::size_t k = 0; k + 1 < itf.parents.size(); ++k) {
      if (EqualsIgnoringAsciiCase(itf.parents[k], instanceId)) return itf.parents[k + 1];
    }
  }
  return std::nullopt;
}

EjectOutcome SimMachine::RequestEject(const std::string& instanceId) {
  std::lock_guard lock(impl_->mutex);
  // Recorded before any matching, so failed and vetoed requests appear in EjectRequests too.
  impl_->ejectRequests.push_back(instanceId);
  // The eject request goes to the parent of the disk; the disk's own
  // instance counts as the same device.
  for (Interface& itf : impl_->machine.interfaces) {
    const bool parent = !itf.parents.empty() && EqualsIgnoringAsciiCase(itf.parents[0], instanceId);
    const bool self = itf.instanceId && EqualsIgnoringAsciiCase(*itf.instanceId, instanceId);
    if (!parent && !self) continue;
    // Each veto on the first matching interface is spent by one request: with vetoes at 2, the
    // first two requests are vetoed and the third is ejected; ejecting changes nothing else in the
    // machine.
    if (itf.vetoes > 0) {
      --itf.vetoes;
      return EjectOutcome::kVetoed;
    }
    return EjectOutcome::kEjected;
  }
  return EjectOutcome::kFailed;
}

}  // namespace zentrova::platform::sim
