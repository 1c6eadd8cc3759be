// The USB part of a captured machine: host controllers, hubs, ports and
// the descriptors their devices returned.

#include <set>

#include "platform/capture/machine_writer.h"
#include "platform/request_blocks.h"
#include "platform/sim/text.h"
#include "platform/sim/usb_descriptors.h"

namespace zentrova::platform::capture {

namespace {

namespace ud = sim::usb_descriptor;

// Device descriptor fields.
namespace device_field {
inline constexpr std::size_t kBcdUsb = 2;
inline constexpr std::size_t kDeviceClass = 4;
inline constexpr std::size_t kDeviceSubClass = 5;
inline constexpr std::size_t kDeviceProtocol = 6;
inline constexpr std::size_t kMaxPacketSize0 = 7;
inline constexpr std::size_t kIdVendor = 8;
inline constexpr std::size_t kIdProduct = 10;
inline constexpr std::size_t kBcdDevice = 12;
inline constexpr std::size_t kManufacturer = 14;
inline constexpr std::size_t kProduct = 15;
inline constexpr std::size_t kSerialNumber = 16;
inline constexpr std::size_t kNumConfigurations = 17;
}  // namespace device_field

// A hub may be reached once; a name seen twice would loop.
constexpr std::size_t kMaxHubDepth = 8;

sim::DeviceDescriptorFields DeviceFields(std::span<const std::uint8_t> d) {
  namespace f = device_field;
  sim::DeviceDescriptorFields fields;
  fields.bcdUSB = ReadLe16(d, f::kBcdUsb);
  fields.bDeviceClass = d[f::kDeviceClass];
  fields.bDeviceSubClass = d[f::kDeviceSubClass];
  fields.bDeviceProtocol = d[f::kDeviceProtocol];
  fields.bMaxPacketSize0 = d[f::kMaxPacketSize0];
  fields.idVendor = ReadLe16(d, f::kIdVendor);
  fields.idProduct = ReadLe16(d, f::kIdProduct);
  fields.bcdDevice = ReadLe16(d, f::kBcdDevice);
  fields.iManufacturer = d[f::kManufacturer];
  fields.iProduct = d[f::kProduct];
  fields.iSerialNumber = d[f::kSerialNumber];
  fields.bNumConfigurations = d[f::kNumConfigurations];
  return fields;
}

sim::UsbDevice UsbDeviceOf(const CapturedPort& port) {
  sim::UsbDevice device;
  std::vector<std::uint8_t> descriptor;
  if (port.connection) descriptor = port.connection->deviceDescriptor;
  if (const auto it = port.descriptors.find(ud::kRequestDevice);
      descriptor.size() < ud::kDeviceSize && it != port.descriptors.end()) {
    descriptor = it->second;
  }
  if (descriptor.size() >= ud::kDeviceSize) device.descriptor = DeviceFields(descriptor);
  for (const auto& [wValue, bytes] : port.descriptors) {
    if ((wValue & 0xFF00) == ud::kRequestString) {
      device.rawStrings[static_cast<std::uint8_t>(wValue & 0xFF)] = bytes;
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

  sim::Hub Hub(const std::string& name, std::size_t depth) {
    sim::Hub hub;
    hub.name = name;
    const auto it = captured_.hubs.find(sim::FoldCase(name));
    if (it == captured_.hubs.end() || depth > kMaxHubDepth ||
        !written_.insert(sim::FoldCase(name)).second) {
      return hub;
    }
    const CapturedHub& h = it->second;
    hub.open = !h.open.Refused();
    hub.nodeInformation = !(h.portCountFailed && !h.portCount);
    const std::uint32_t count = h.portCount ? *h.portCount : AnsweredPorts(h);
    for (std::uint32_t n = 1; n <= count; ++n) {
      const auto port = h.ports.find(n);
      hub.ports.push_back(port == h.ports.end() ? sim::Port{} : Port(port->second, depth));
    }
    return hub;
  }

 private:
  sim::Port Port(const CapturedPort& captured, std::size_t depth) {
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
    if (captured.hubName) port.hub = Hub(*captured.hubName, depth + 1);
    port.device = UsbDeviceOf(captured);
    return port;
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
    if (hc.rootHubName) out.rootHub = builder.Hub(*hc.rootHubName, 0);
    tree.hostControllers.push_back(std::move(out));
  }
  return tree;
}

}  // namespace zentrova::platform::capture
