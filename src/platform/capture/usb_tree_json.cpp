// The USB part of a captured machine: host controllers, hubs, ports and
// the descriptors their devices returned.

#include <cstdio>
#include <set>

#include "platform/capture/machine_writer.h"
#include "platform/hex_text.h"
#include "platform/sim/machine_model.h"
#include "platform/sim/text.h"
#include "platform/usb_descriptor_layout.h"
#include "platform/usb_device_descriptor.h"

namespace zentrova::platform::capture {

namespace {

using Json = nlohmann::ordered_json;
namespace ud = usb_descriptor;

// A hub may be reached once; a name seen twice would loop.
constexpr std::size_t kMaxHubDepth = 8;

// The buffer fits "0x" plus four digits and the terminator, enough for any 16-bit value: 4660
// gives "0x1234".
std::string Hex16(std::uint16_t value) {
  char text[sizeof("0x0000")];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// The caller must pass at least a full device descriptor, as UsbDeviceJson checks.
Json DeviceDescriptorJson(std::span<const std::uint8_t> bytes) {
  const DeviceDescriptorFields d = ParseDeviceDescriptor(bytes);
  return Json{{"bcdUSB", Hex16(d.bcdUSB)},
              {"bDeviceClass", d.bDeviceClass},
              {"bDeviceSubClass", d.bDeviceSubClass},
              {"bDeviceProtocol", d.bDeviceProtocol},
              {"bMaxPacketSize0", d.bMaxPacketSize0},
              {"idVendor", Hex16(d.idVendor)},
              {"idProduct", Hex16(d.idProduct)},
              {"bcdDevice", Hex16(d.bcdDevice)},
              {"iManufacturer", d.iManufacturer},
              {"iProduct", d.iProduct},
              {"iSerialNumber", d.iSerialNumber},
              {"bNumConfigurations", d.bNumConfigurations}};
}

Json UsbDeviceJson(const CapturedPort& port) {
  Json device = Json::object();
  std::vector<std::uint8_t> descriptor;
  if (port.connection) descriptor = port.connection->deviceDescriptor;
  // The descriptor from the connection query comes first; a GET_DESCRIPTOR answer is used only
  // when that copy is shorter than a full device descriptor.
  if (const auto it = port.descriptors.find(ud::kRequestDevice);
      descriptor.size() < ud::device::kSize && it != port.descriptors.end()) {
    descriptor = it->second;
  }
  // Shorter bytes give no "descriptor" key at all.
  if (descriptor.size() >= ud::device::kSize)
    device["descriptor"] = DeviceDescriptorJson(descriptor);
  Json strings = Json::object();
  for (const auto& [wValue, bytes] : port.descriptors) {
    // Each string descriptor is keyed by its index, written as decimal text.
    if ((wValue & ud::kRequestTypeMask) == ud::kRequestString) {
      strings[std::to_string(wValue & ud::kRequestIndexMask)] = SpacedHex(bytes);
    }
  }
  // The key is left out when no string was asked for.
  if (!strings.empty()) device["rawStrings"] = std::move(strings);
  if (const auto it = port.descriptors.find(ud::kRequestConfiguration);
      it != port.descriptors.end()) {
    device["rawConfiguration"] = SpacedHex(it->second);
  }
  return device;
}

// Without a port count, the highest port that answered.
std::uint32_t AnsweredPorts(const CapturedHub& hub) {
  std::uint32_t count = 0;
  for (const auto& [n, port] : hub.ports) {
    // The map is ordered, so the last port that answered sets the count: answers on ports 1 and 4
    // give 4, and ports 2 and 3 are written as null.
    if (port.connection) count = n;
  }
  return count;
}

class TreeWriter {
 public:
  explicit TreeWriter(const CapturedMachine& captured) : captured_(captured) {}

  Json Hub(const std::string& name, std::size_t depth) {
    Json hub = Json::object();
    hub["name"] = sim::Latin1ToUtf8(name);
    const auto it = captured_.hubs.find(sim::FoldCase(name));
    // An unknown hub, one deeper than eight levels, or one already written yields just its name,
    // so a repeated name ends the walk rather than looping.
    if (it == captured_.hubs.end() || depth > kMaxHubDepth ||
        !written_.insert(sim::FoldCase(name)).second) {
      return hub;
    }
    const CapturedHub& h = it->second;
    // These flags are written only when false; absent means the hub opened and gave its node
    // information.
    if (h.open.Refused()) hub["open"] = false;
    if (h.portCountFailed && !h.portCount) hub["nodeInformation"] = false;
    const std::uint32_t count = h.portCount ? *h.portCount : AnsweredPorts(h);
    Json ports = Json::array();
    for (std::uint32_t n = 1; n <= count; ++n) {
      const auto port = h.ports.find(n);
      // A port that was never asked about is written as null.
      ports.push_back(port == h.ports.end() ? Json(nullptr) : Port(port->second, depth));
    }
    hub["ports"] = std::move(ports);
    return hub;
  }

 private:
  Json Port(const CapturedPort& port, std::size_t depth) {
    if (!port.connection) {
      // null for a port never asked about; a connection query that failed still shows a device,
      // marked without connection information.
      if (!port.connectionFailed) return nullptr;
      return Json{{"device", Json{{"connectionInformation", false}}}};
    }
    if (port.connection->connectionStatus != sim::kPortConnected) {
      // A port that is not connected carries only its status.
      return Json{{"status", port.connection->connectionStatus}};
    }
    Json out = Json::object();
    // Each nested hub is one level deeper, which is what kMaxHubDepth bounds.
    if (port.hubName) out["hub"] = Hub(*port.hubName, depth + 1);
    out["device"] = UsbDeviceJson(port);
    return out;
  }

  const CapturedMachine& captured_;
  std::set<std::string> written_;
};

}  // namespace

Json UsbTreeJson(const CapturedMachine& captured) {
  TreeWriter writer(captured);
  Json controllers = Json::array();
  for (const auto& [number, hc] : captured.hostControllers) {
    Json out = Json::object();
    out["number"] = number;
    if (hc.driverKeyName) {
      out["driverKeyName"] = sim::Latin1ToUtf8(*hc.driverKeyName);
    } else if (hc.driverKeyAsked) {
      // false marks a name that was asked for and not given; leaving the key out marks one never
      // asked for.
      out["driverKeyName"] = false;
    }
    // Every root hub starts at depth 0, and `written_` is shared across controllers, so a hub
    // reached from two controllers is expanded only once.
    if (hc.rootHubName) out["rootHub"] = writer.Hub(*hc.rootHubName, 0);
    controllers.push_back(std::move(out));
  }
  return Json{{"hostControllers", std::move(controllers)}};
}

}  // namespace zentrova::platform::capture
