// The codec's USB tree: host controllers, hubs, ports and devices.

#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/hex_text.h"
#include "platform/sim/descriptor_builder.h"
#include "platform/sim/hex.h"
#include "platform/sim/machine_text.h"
#include "platform/sim/section_codec.h"

namespace zentrova::platform::sim {
namespace {

// The port limit that ReadHub enforces and that its error message quotes.
constexpr std::size_t kMaxPorts = 255;
// A bcdUSB of 0x0200 or more selects 512-byte bulk packets, and anything lower selects 64;
// ReadUsbDevice applies this when it reads a configuration.
constexpr std::uint16_t kHighSpeedUsb = 0x0200;
constexpr std::uint16_t kHighSpeedPacket = 512;
constexpr std::uint16_t kFullSpeedPacket = 64;

// Writes only what differs from defaults: the descriptor is left out when it equals a
// default-constructed one, and connectionInformation is written only when false. Versions and IDs
// are written as "0x%04X" strings, which U16 reads back through ParseHexNumber.
Json WriteUsbDevice(const UsbDevice& device) {
  const DeviceDescriptorFields& f = device.descriptor;
  Json out = Json::object();
  if (f != DeviceDescriptorFields{}) {
    out["descriptor"] = Json{{"bcdUSB", Hex16(f.bcdUSB)},
                             {"bDeviceClass", f.bDeviceClass},
                             {"bDeviceSubClass", f.bDeviceSubClass},
                             {"bDeviceProtocol", f.bDeviceProtocol},
                             {"bMaxPacketSize0", f.bMaxPacketSize0},
                             {"idVendor", Hex16(f.idVendor)},
                             {"idProduct", Hex16(f.idProduct)},
                             {"bcdDevice", Hex16(f.bcdDevice)},
                             {"iManufacturer", f.iManufacturer},
                             {"iProduct", f.iProduct},
                             {"iSerialNumber", f.iSerialNumber},
                             {"bNumConfigurations", f.bNumConfigurations}};
  }
  // An empty language list that is present is written as [], which keeps it distinct from an
  // absent one.
  if (device.languages) {
    Json languages = Json::array();
    for (const std::uint16_t id : *device.languages) languages.push_back(Hex16(id));
    out["languages"] = std::move(languages);
  }
  if (!device.strings.empty()) {
    Json strings = Json::object();
    // String indices become decimal keys, which ReadUsbDevice reads back with IndexKey.
    for (const auto& [index, text] : device.strings) strings[std::to_string(index)] = text;
    out["strings"] = std::move(strings);
  }
  if (!device.rawStrings.empty()) {
    Json strings = Json::object();
    for (const auto& [index, bytes] : device.rawStrings) {
      strings[std::to_string(index)] = SpacedHex(bytes);
    }
    out["rawStrings"] = std::move(strings);
  }
  // maxPacketSize is not written, because ReadUsbDevice derives it again from bcdUSB.
  if (const auto& c = device.configuration) {
    out["configuration"] = Json{{"bConfigurationValue", c->bConfigurationValue},
                                {"iConfiguration", c->iConfiguration},
                                {"bmAttributes", c->bmAttributes},
                                {"bMaxPower", c->bMaxPower}};
  }
  if (device.rawConfiguration) out["rawConfiguration"] = SpacedHex(*device.rawConfiguration);
  if (!device.connectionInformation) out["connectionInformation"] = false;
  return out;
}

// Declared ahead because hubs and ports write each other recursively.
Json WriteHub(const Hub& hub);

// A port with nothing attached and status 0 becomes null, which ReadHub reads back as a default
// Port. Status is written only when it differs from what ReadHub would infer: kPortConnected for
// an attached port, 0 otherwise.
Json WritePort(const Port& port) {
  const bool attached = port.hub || port.device;
  if (!attached && port.status == 0) return nullptr;
  Json out = Json::object();
  if (port.status != (attached ? kPortConnected : 0)) out["status"] = port.status;
  if (port.hub) out["hub"] = WriteHub(*port.hub);
  if (port.device) out["device"] = WriteUsbDevice(*port.device);
  return out;
}

// open and nodeInformation are written only when false. "ports" is always written, even when
// empty, and empty ports stay as nulls so every port keeps its position.
Json WriteHub(const Hub& hub) {
  Json out = Json::object();
  out["name"] = Latin1ToUtf8(hub.name);
  if (!hub.open) out["open"] = false;
  if (!hub.nodeInformation) out["nodeInformation"] = false;
  Json ports = Json::array();
  for (const Port& port : hub.ports) ports.push_back(WritePort(port));
  out["ports"] = std::move(ports);
  return out;
}

}  // namespace

// The 7-byte buffer holds "0x", four digits and the NUL: 10 gives "0x000A" and 0x1234 gives
// "0x1234".
std::string Hex16(std::uint16_t value) {
  char text[sizeof("0x0000")];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// A missing or null "hostControllers" gives an empty tree. hubNames is shared by every controller,
// so hub names must be unique across the whole tree, not just within one controller.
UsbTree MachineReader::ReadUsb(const Json& value, const std::string& path) const {
  reader_.Object(value, path, {"hostControllers"});
  UsbTree tree;
  const Json* controllers = JsonReader::Member(value, "hostControllers");
  if (!controllers) return tree;
  const std::string cp = PathKey(path, "hostControllers");
  reader_.Array(*controllers, cp);
  std::set<std::string> hubNames;
  for (std::size_t i = 0; i < controllers->size(); ++i) {
    const Json& x = (*controllers)[i];
    const std::string at = PathIndex(cp, i);
    reader_.Object(x, at, {"number", "driverKeyName", "rootHub"});
    HostController hc;
    const Json* number = JsonReader::Member(x, "number");
    if (!number) reader_.Fail(at, "a host controller needs \"number\"");
    hc.number = reader_.U32(*number, PathKey(at, "number"));
    // A linear search of the controllers read so far, so a repeated number fails at its second
    // occurrence.
    for (const HostController& other : tree.hostControllers) {
      if (other.number == hc.number) {
        reader_.Fail(PathKey(at, "number"),
                     "host controller " + std::to_string(hc.number) + " is listed twice");
      }
    }
    // driverKeyName starts at the default for this number. A string replaces it, false removes it,
    // and true keeps the default, which is the form WriteUsb reverses.
    hc.driverKeyName = DefaultDriverKeyName(hc.number);
    if (const Json* key = JsonReader::Member(x, "driverKeyName")) {
      const std::string kp = PathKey(at, "driverKeyName");
      if (key->is_string()) {
        hc.driverKeyName = reader_.Text(*key, kp);
      } else if (!reader_.Bool(*key, kp)) {
        hc.driverKeyName.reset();
      }
    }
    if (const Json* hub = JsonReader::Member(x, "rootHub")) {
      hc.rootHub = ReadHub(*hub, PathKey(at, "rootHub"), hubNames);
    }
    tree.hostControllers.push_back(std::move(hc));
  }
  return tree;
}

// Recurses through each port's "hub", so the depth is bounded by the nesting limit
// JsonReader::Parse enforces on the document. Each hub name is added to the shared names set.
Hub MachineReader::ReadHub(const Json& value, const std::string& path,
                           std::set<std::string>& names) const {
  reader_.Object(value, path, {"name", "ports", "open", "nodeInformation"});
  Hub hub;
  const Json* name = JsonReader::Member(value, "name");
  if (!name) reader_.Fail(path, "a hub needs \"name\"");
  hub.name = reader_.Text(*name, PathKey(path, "name"));
  // Names are compared after ASCII lower-casing, so "HUB1" and "hub1" clash.
  if (!names.insert(ToAsciiLower(hub.name)).second) {
    reader_.Fail(PathKey(path, "name"), "hub name \"" + hub.name + "\" is used twice");
  }
  if (const Json* open = JsonReader::Member(value, "open")) {
    hub.open = reader_.Bool(*open, PathKey(path, "open"));
  }
  if (const Json* info = JsonReader::Member(value, "nodeInformation")) {
    hub.nodeInformation = reader_.Bool(*info, PathKey(path, "nodeInformation"));
  }
  if (const Json* ports = JsonReader::Member(value, "ports")) {
    const std::string pp = PathKey(path, "ports");
    reader_.Array(*ports, pp);
    if (ports->size() > kMaxPorts) reader_.Fail(pp, "a hub has at most 255 ports");
    for (std::size_t i = 0; i < ports->size(); ++i) {
      const Json& x = (*ports)[i];
      const std::string at = PathIndex(pp, i);
      Port port;
      // A null entry keeps a default Port, which holds a place in the array without a hub or
      // device.
      if (!x.is_null()) {
        reader_.Object(x, at, {"status", "hub", "device"});
        const Json* status = JsonReader::Member(x, "status");
        const Json* child = JsonReader::Member(x, "hub");
        const Json* device = JsonReader::Member(x, "device");
        if (child) port.hub = ReadHub(*child, PathKey(at, "hub"), names);
        if (device) port.device = ReadUsbDevice(*device, PathKey(at, "device"));
        // An explicit status is taken as written, even when it disagrees with what is attached.
        // Without one, it becomes kPortConnected when a hub or device is present, and 0 otherwise.
        port.status = status ? reader_.U32(*status, PathKey(at, "status"))
                             : ((child || device) ? kPortConnected : 0);
      }
      hub.ports.push_back(std::move(port));
    }
  }
  return hub;
}

UsbDevice MachineReader::ReadUsbDevice(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"descriptor", "languages", "strings", "rawStrings", "configuration",
                  "rawConfiguration", "connectionInformation"});
  UsbDevice device;
  DeviceDescriptorFields& fields = device.descriptor;
  if (const Json* d = JsonReader::Member(value, "descriptor")) {
    const std::string dp = PathKey(path, "descriptor");
    reader_.Object(*d, dp,
                   {"bcdUSB", "bDeviceClass", "bDeviceSubClass", "bDeviceProtocol",
                    "bMaxPacketSize0", "idVendor", "idProduct", "bcdDevice", "iManufacturer",
                    "iProduct", "iSerialNumber", "bNumConfigurations"});
    // Descriptor fields missing from the JSON keep DeviceDescriptorFields' defaults; each present
    // field is range-checked by its width.
    for (const auto& [field, f] : d->items()) {
      const std::string fp = PathKey(dp, field);
      if (field == "bcdUSB") fields.bcdUSB = reader_.U16(f, fp);
      if (field == "bDeviceClass") fields.bDeviceClass = reader_.U8(f, fp);
      if (field == "bDeviceSubClass") fields.bDeviceSubClass = reader_.U8(f, fp);
      if (field == "bDeviceProtocol") fields.bDeviceProtocol = reader_.U8(f, fp);
      if (field == "bMaxPacketSize0") fields.bMaxPacketSize0 = reader_.U8(f, fp);
      if (field == "idVendor") fields.idVendor = reader_.U16(f, fp);
      if (field == "idProduct") fields.idProduct = reader_.U16(f, fp);
      if (field == "bcdDevice") fields.bcdDevice = reader_.U16(f, fp);
      if (field == "iManufacturer") fields.iManufacturer = reader_.U8(f, fp);
      if (field == "iProduct") fields.iProduct = reader_.U8(f, fp);
      if (field == "iSerialNumber") fields.iSerialNumber = reader_.U8(f, fp);
      if (field == "bNumConfigurations") fields.bNumConfigurations = reader_.U8(f, fp);
    }
  }
  if (const Json* langs = JsonReader::Member(value, "languages")) {
    const std::string lp = PathKey(path, "languages");
    reader_.Array(*langs, lp);
    // The list becomes string descriptor 0, with one 16-bit unit per language ID, so it is capped
    // at the same unit count as any string.
    if (langs->size() > usb_descriptor::kMaxStringUnits) reader_.Fail(lp, "too many languages");
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 0; i < langs->size(); ++i) {
      ids.push_back(reader_.U16((*langs)[i], PathIndex(lp, i)));
    }
    device.languages = std::move(ids);
  }
  if (const Json* strings = JsonReader::Member(value, "strings")) {
    const std::string sp = PathKey(path, "strings");
    reader_.AnyObject(*strings, sp);
    for (const auto& [key, text] : strings->items()) {
      const std::string at = PathKey(sp, key);
      // IndexKey caps the value at 0xFF, so the narrowing cast cannot lose bits.
      const auto index = static_cast<std::uint8_t>(reader_.IndexKey(key, at, 0xFF));
      if (index == 0) reader_.Fail(at, "string 0 is the language list; use \"languages\"");
      std::string utf8 = reader_.Utf8(text, at);
      const auto utf16 = Utf8ToUtf16(utf8);
      if (!utf16) reader_.Fail(at, "text is not valid UTF-8");
      // The built descriptor serves only as a length check and is discarded; the stored text stays
      // UTF-8.
      if (!BuildStringDescriptor(*utf16)) {
        reader_.Fail(at, "text is longer than a string descriptor holds (126 units)");
      }
      device.strings[index] = std::move(utf8);
    }
  }
  if (const Json* raw = JsonReader::Member(value, "rawStrings")) {
    const std::string rp = PathKey(path, "rawStrings");
    reader_.AnyObject(*raw, rp);
    for (const auto& [key, bytes] : raw->items()) {
      const std::string at = PathKey(rp, key);
      // Unlike "strings", raw strings may use index 0, and their bytes are kept without further
      // checks.
      const auto index = static_cast<std::uint8_t>(reader_.IndexKey(key, at, 0xFF));
      device.rawStrings[index] = reader_.Bytes(bytes, at);
    }
  }
  if (const Json* c = JsonReader::Member(value, "configuration")) {
    const std::string cp = PathKey(path, "configuration");
    reader_.Object(*c, cp, {"bConfigurationValue", "iConfiguration", "bmAttributes", "bMaxPower"});
    ConfigurationFields config;
    // The packet size comes from the bcdUSB already read above, so reading the descriptor first
    // matters: 0x0210 gives 512, while 0x0110, or no descriptor at all, gives whatever the default
    // bcdUSB selects.
    config.maxPacketSize = fields.bcdUSB >= kHighSpeedUsb ? kHighSpeedPacket : kFullSpeedPacket;
    for (const auto& [field, f] : c->items()) {
      const std::string fp = PathKey(cp, field);
      if (field == "bConfigurationValue") config.bConfigurationValue = reader_.U8(f, fp);
      if (field == "iConfiguration") config.iConfiguration = reader_.U8(f, fp);
      if (field == "bmAttributes") config.bmAttributes = reader_.U8(f, fp);
      if (field == "bMaxPower") config.bMaxPower = reader_.U8(f, fp);
    }
    device.configuration = config;
  }
  if (const Json* raw = JsonReader::Member(value, "rawConfiguration")) {
    device.rawConfiguration = reader_.Bytes(*raw, PathKey(path, "rawConfiguration"));
  }
  if (const Json* info = JsonReader::Member(value, "connectionInformation")) {
    device.connectionInformation = reader_.Bool(*info, PathKey(path, "connectionInformation"));
  }
  return device;
}

// Always writes the "hostControllers" array, even when it is empty; driverKeyName is omitted when
// it equals the default for the controller's number.
Json WriteUsb(const UsbTree& usb) {
  Json controllers = Json::array();
  for (const HostController& hc : usb.hostControllers) {
    Json out = Json::object();
    out["number"] = hc.number;
    if (!hc.driverKeyName) {
      out["driverKeyName"] = false;
    } else if (*hc.driverKeyName != DefaultDriverKeyName(hc.number)) {
      out["driverKeyName"] = Latin1ToUtf8(*hc.driverKeyName);
    }
    if (hc.rootHub) out["rootHub"] = WriteHub(*hc.rootHub);
    controllers.push_back(std::move(out));
  }
  return Json{{"hostControllers", std::move(controllers)}};
}

}  // namespace zentrova::platform::sim
