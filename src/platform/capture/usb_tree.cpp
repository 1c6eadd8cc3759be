// The USB part of a captured machine: host controllers, hubs, ports and
// the descriptors their devices returned.

#include <set>

#include "platform/ascii_case.h"
#include "platform/capture/machine_writer.h"
#include "platform/sim/descriptor_builder.h"
#include "platform/sim/machine_text.h"
#include "platform/usb_device_descriptor.h"

namespace zentrova::platform::capture {

namespace {

namespace ud = usb_descriptor;

sim::UsbDevice UsbDeviceOf(const CapturedPort& port) {
  sim::UsbDevice device;
  std::vector<std::uint8_t> descriptor;
  if (port.connection) descriptor = port.connection->deviceDescriptor;
  if (const auto it = port.descriptors.find(ud::kRequestDevice);
      descriptor.size() < ud::device::kSize && it != port.descriptors.end()) {
    descriptor = it->second;
  }
  if (descriptor.size() >= ud::device::kSize) device.descriptor = ParseDeviceDescriptor(descriptor);
  for (const auto& [wValue, bytes] : port.descriptors) {
    if ((wValue & ud::kRequestTypeMask) == ud::kRequestString) {
      device.rawStrings[static_cast<std::uint8_t>(wValue & ud::kRequestIndexMask)] = bytes;
    }
  }
  if (const auto it = port.descriptors.find(ud::kRequestConfiguration);
      it != port.descriptors.end()) {
    device.rawConfiguration = it->second;
  }
  return device;
}

// Without a port count, the highest port that answered.
std::uint32_t AnsweredPorts(const CapturedHub& hub) {
  std::uint32_t count = 0;
  for (const auto& [n, port] : hub.ports) {
    if (port.connection) count = n;
  }
  return count;
}

class TreeBuilder {
 public:
  explicit TreeBuilder(const CapturedMachine& captured) : captured_(captured) {}

  // The walk bounds the depth of the hubs it reaches; a hub is written
  // once, so a name seen twice cannot loop.
  sim::Hub Hub(const std::string& name) {
    sim::Hub hub;
    hub.name = name;
    const auto it = captured_.hubs.find(ToAsciiLower(name));
    if (it == captured_.hubs.end() || !written_.insert(ToAsciiLower(name)).second) {
      return hub;
    }
    const CapturedHub& h = it->second;
    hub.open = !h.open.Refused();
    hub.nodeInformation = !(h.portCountFailed && !h.portCount);
    const std::uint32_t count = h.portCount ? *h.portCount : AnsweredPorts(h);
    for (std::uint32_t n = 1; n <= count; ++n) {
      const auto port = h.ports.find(n);
      hub.ports.push_back(port == h.ports.end() ? sim::Port{} : Port(port->second, name, n));
    }
    return hub;
  }

 private:
  sim::Port Port(const CapturedPort& captured, const std::string& hubName, std::uint32_t number) {
    sim::Port port;
    if (!captured.connection) {
      if (!captured.connectionFailed) return port;
      port.status = sim::kPortConnected;
      port.device = sim::UsbDevice{};
      port.device->connectionInformation = false;
      return port;
    }
    port.status = captured.connection->connectionStatus;
    if (port.status != sim::kPortConnected) return port;
    if (captured.hubName) {
      port.hub = Hub(*captured.hubName);
    } else if (captured.connection->deviceIsHub) {
      port.hub = UnnamedHub(hubName, number);
    }
    port.device = UsbDeviceOf(captured);
    return port;
  }

  // A hub whose name was not asked (below the deepest hub walked) or not
  // given: a hub that does not open, so a replay lists nothing behind it,
  // as the walk did.
  static sim::Hub UnnamedHub(const std::string& parent, std::uint32_t port) {
    sim::Hub hub;
    hub.name = parent + " port " + std::to_string(port) + " hub";
    hub.open = false;
    return hub;
  }

  const CapturedMachine& captured_;
  std::set<std::string> written_;
};

}  // namespace

sim::UsbTree UsbTreeOf(const CapturedMachine& captured) {
  TreeBuilder builder(captured);
  sim::UsbTree tree;
  for (const auto& [number, hc] : captured.hostControllers) {
    sim::HostController out;
    out.number = number;
    if (hc.driverKeyName) {
      out.driverKeyName = hc.driverKeyName;
    } else if (!hc.driverKeyAsked) {
      out.driverKeyName = sim::DefaultDriverKeyName(number);
    }
    if (hc.rootHubName) out.rootHub = builder.Hub(*hc.rootHubName);
    tree.hostControllers.push_back(std::move(out));
  }
  return tree;
}

}  // namespace zentrova::platform::capture
