/*
 * Answers USB topology queries for the simulated machine: host controller names, hub port counts,
 * per-port connection details and descriptor requests. Each method resolves its handle, or its
 * handle and port, through the implementation under its mutex. It returns nothing when the handle
 * is of the wrong kind or the port holds nothing suitable.
 */
#include "platform/sim/descriptor_builder.h"
#include "platform/sim/served_usb.h"
#include "platform/sim/sim_machine_impl.h"

namespace zentrova::platform::sim {
namespace {

// A hub on a port with no device model gets a device descriptor whose class is hub and whose other
// fields keep their defaults.
std::vector<std::uint8_t> DefaultHubDescriptor() {
  DeviceDescriptorFields fields;
  fields.bDeviceClass = usb_descriptor::kClassHub;
  return BuildDeviceDescriptor(fields);
}

}  // namespace

std::optional<std::string> SimMachine::HcdDriverKeyName(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (!open || open->kind != OpenHandle::Kind::kHcd) return std::nullopt;
  return open->hostController->driverKeyName;
}

std::optional<std::string> SimMachine::RootHubName(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (!open || open->kind != OpenHandle::Kind::kHcd || !open->hostController->rootHub) {
    return std::nullopt;
  }
  return open->hostController->rootHub->name;
}

std::optional<std::uint8_t> SimMachine::HubPortCount(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Hub* hub = impl_->HubOf(h);
  if (!hub || !hub->nodeInformation) return std::nullopt;
  // The count is the length of the hub's port list; a hub without node information fails the
  // query.
  return static_cast<std::uint8_t>(hub->ports.size());
}

std::optional<UsbNodeConnection> SimMachine::NodeConnection(Handle h, std::uint32_t port) {
  std::lock_guard lock(impl_->mutex);
  const Port* p = impl_->PortOf(h, port);
  if (!p) return std::nullopt;
  // A device lacking connection information fails the whole query, not just its descriptor.
  if (p->device && !p->device->connectionInformation) return std::nullopt;
  UsbNodeConnection connection;
  connection.connectionStatus = p->status;
  // Ports that are not connected report only their status.
  if (p->status != kPortConnected) return connection;
  connection.deviceIsHub = static_cast<bool>(p->hub);
  // A device model takes precedence over the hub default when a port has both.
  if (p->device) {
    connection.deviceDescriptor = DeviceDescriptorBytes(*p->device);
  } else if (p->hub) {
    connection.deviceDescriptor = DefaultHubDescriptor();
  }
  return connection;
}

std::optional<std::string> SimMachine::NodeConnectionName(Handle h, std::uint32_t port) {
  std::lock_guard lock(impl_->mutex);
  const Port* p = impl_->PortOf(h, port);
  if (!p || p->status != kPortConnected || !p->hub) return std::nullopt;
  return p->hub->name;
}

std::optional<std::vector<std::uint8_t>> SimMachine::DescriptorFromNode(Handle h,
                                                                        std::uint32_t port,
                                                                        std::uint16_t wValue,
                                                                        std::uint16_t wIndex,
                                                                        std::uint16_t wLength) {
  (void)wIndex;  // one language: every language ID reads the same strings
  std::lock_guard lock(impl_->mutex);
  const Port* p = impl_->PortOf(h, port);
  if (!p || p->status != kPortConnected || !p->device) return std::nullopt;
  const UsbDevice& device = *p->device;
  const std::uint16_t type = wValue & usb_descriptor::kRequestTypeMask;
  const auto index = static_cast<std::uint8_t>(wValue & usb_descriptor::kRequestIndexMask);
  std::optional<std::vector<std::uint8_t>> bytes;
  // Device and configuration descriptors exist only at index 0. String requests pass any index on,
  // so index 0 there yields whatever StringDescriptorBytes gives for it.
  if (type == usb_descriptor::kRequestDevice && index == 0) {
    bytes = DeviceDescriptorBytes(device);
  } else if (type == usb_descriptor::kRequestConfiguration && index == 0) {
    bytes = ConfigurationBytes(device);
  } else if (type == usb_descriptor::kRequestString) {
    bytes = StringDescriptorBytes(device, index);
  }
  if (!bytes) return std::nullopt;
  // An 18-byte device descriptor asked for with wLength 8 comes back as its first 8 bytes.
  if (bytes->size() > wLength) bytes->resize(wLength);
  return bytes;
}

}  // namespace zentrova::platform::sim
