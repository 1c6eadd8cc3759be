// The USB part of a captured machine: host controllers, hubs, ports and
// the descriptors their devices returned.

#include <cstdio>
#include <set>

#include "platform/capture/machine_writer.h"
#include "platform/request_blocks.h"
#include "platform/sim/hex.h"
#include "platform/sim/machine_model.h"
#include "platform/sim/text.h"
#include "platform/sim/usb_descriptors.h"

namespace zentrova::platform::capture {

namespace {

using Json = nlohmann::ordered_json;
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

std::string Hex16(std::uint16_t value) {
  char text[sizeof("0x0000")];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

Json DeviceDescriptorJson(std::span<const std::uint8_t> d) {
  namespace f = device_field;
  return Json{{"bcdUSB", Hex16(ReadLe16(d, f::kBcdUsb))},
              {"bDeviceClass", d[f::kDeviceClass]},
              {"bDeviceSubClass", d[f::kDeviceSubClass]},
              {"bDeviceProtocol", d[f::kDeviceProtocol]},
              {"bMaxPacketSize0", d[f::kMaxPacketSize0]},
              {"idVendor", Hex16(ReadLe16(d, f::kIdVendor))},
              {"idProduct", Hex16(ReadLe16(d, f::kIdProduct))},
              {"bcdDevice", Hex16(ReadLe16(d, f::kBcdDevice))},
              {"iManufacturer", d[f::kManufacturer]},
              {"iProduct", d[f::kProduct]},
              {"iSerialNumber", d[f::kSerialNumber]},
              {"bNumConfigurations", d[f::kNumConfigurations]}};
}

Json UsbDeviceJson(const CapturedPort& port) {
  Json device = Json::object();
  std::vector<std::uint8_t> descriptor;
  if (port.connection) descriptor = port.connection->deviceDescriptor;
  if (const auto it = port.descriptors.find(ud::kRequestDevice);
      descriptor.size() < ud::kDeviceSize && it != port.descriptors.end()) {
    descriptor = it->second;
  }
  if (descriptor.size() >= ud::kDeviceSize) device["descriptor"] = DeviceDescriptorJson(descriptor);
  Json strings = Json::object();
  for (const auto& [wValue, bytes] : port.descriptors) {
    if ((wValue & 0xFF00) == ud::kRequestString) {
      strings[std::to_string(wValue & 0xFF)] = sim::FormatHexPairs(bytes);
    }
  }
  if (!strings.empty()) device["rawStrings"] = std::move(strings);
  if (const auto it = port.descriptors.find(ud::kRequestConfiguration);
      it != port.descriptors.end()) {
    device["rawConfiguration"] = sim::FormatHexPairs(it->second);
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

class TreeWriter {
 public:
  explicit TreeWriter(const CapturedMachine& captured) : captured_(captured) {}

  // The walk bounds the depth of the hubs it reaches; a hub is written
  // once, so a name seen twice cannot loop.
  Json Hub(const std::string& name) {
    Json hub = Json::object();
    hub["name"] = sim::Latin1ToUtf8(name);
    const auto it = captured_.hubs.find(sim::FoldCase(name));
    if (it == captured_.hubs.end() || !written_.insert(sim::FoldCase(name)).second) {
      return hub;
    }
    const CapturedHub& h = it->second;
    if (h.open.Refused()) hub["open"] = false;
    if (h.portCountFailed && !h.portCount) hub["nodeInformation"] = false;
    const std::uint32_t count = h.portCount ? *h.portCount : AnsweredPorts(h);
    Json ports = Json::array();
    for (std::uint32_t n = 1; n <= count; ++n) {
      const auto port = h.ports.find(n);
      ports.push_back(port == h.ports.end() ? Json(nullptr) : Port(port->second, name, n));
    }
    hub["ports"] = std::move(ports);
    return hub;
  }

 private:
  Json Port(const CapturedPort& port, const std::string& hubName, std::uint32_t number) {
    if (!port.connection) {
      if (!port.connectionFailed) return nullptr;
      return Json{{"device", Json{{"connectionInformation", false}}}};
    }
    if (port.connection->connectionStatus != sim::kPortConnected) {
      return Json{{"status", port.connection->connectionStatus}};
    }
    Json out = Json::object();
    if (port.hubName) {
      out["hub"] = Hub(*port.hubName);
    } else if (port.connection->deviceIsHub) {
      out["hub"] = UnnamedHub(hubName, number);
    }
    out["device"] = UsbDeviceJson(port);
    return out;
  }

  // A hub whose name was not asked (below the deepest hub walked) or not
  // given: a hub that does not open, so a replay lists nothing behind it,
  // as the walk did.
  static Json UnnamedHub(const std::string& parent, std::uint32_t port) {
    return Json{{"name", sim::Latin1ToUtf8(parent) + " port " + std::to_string(port) + " hub"},
                {"open", false}};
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
      out["driverKeyName"] = false;
    }
    if (hc.rootHubName) out["rootHub"] = writer.Hub(*hc.rootHubName);
    controllers.push_back(std::move(out));
  }
  return Json{{"hostControllers", std::move(controllers)}};
}

}  // namespace zentrova::platform::capture
