// The codec's device interfaces: paths, device numbers, instance IDs,
// registry properties, parents and eject vetoes.

#include <algorithm>
#include <array>

#include "platform/sim/machine_text.h"
#include "platform/sim/section_codec.h"

namespace zentrova::platform::sim {
namespace {

// Reads and writes the `interfaces` section, a list of device interface objects. ReadInterfaces
// reads each element through ReadInterface, which requires class and path, checks the class name
// against the table below, and fills the optional device number, instance ID, registry properties,
// parent list and veto count. WriteInterface produces the same shape but leaves out empty
// properties, an empty parent list and a zero veto count. The table maps each class to its text
// and is shared by reader and writer, so the names they use stay in step.
constexpr std::array<std::pair<InterfaceClass, std::string_view>, 3> kClasses{{
    {InterfaceClass::kDisk, "disk"},
    {InterfaceClass::kCdrom, "cdrom"},
    {InterfaceClass::kFloppy, "floppy"},
}};

}  // namespace

std::vector<Interface> MachineReader::ReadInterfaces(const Json& value,
                                                     const std::string& path) const {
  reader_.Array(value, path);
  std::vector<Interface> interfaces;
  for (std::size_t i = 0; i < value.size(); ++i) {
    interfaces.push_back(ReadInterface(value[i], PathIndex(path, i)));
  }
  return interfaces;
}

Interface MachineReader::ReadInterface(const Json& x, const std::string& at) const {
  reader_.Object(x, at,
                 {"class", "path", "deviceNumber", "instanceId", "properties", "parents", "eject"});
  Interface itf;
  const Json* cls = JsonReader::Member(x, "class");
  const Json* devicePath = JsonReader::Member(x, "path");
  if (!cls) reader_.Fail(at, "an interface needs \"class\" (\"disk\", \"cdrom\" or \"floppy\")");
  if (!devicePath) reader_.Fail(at, "an interface needs \"path\"");
  const std::string clsPath = PathKey(at, "class");
  const std::string clsText = reader_.Utf8(*cls, clsPath);
  // Matching is exact, so a class written as "Disk" is reported as unknown.
  const auto known = std::find_if(kClasses.begin(), kClasses.end(),
                                  [&](const auto& c) { return c.second == clsText; });
  if (known == kClasses.end()) {
    reader_.Fail(clsPath,
                 "unknown interface class \"" + clsText + "\" (expected disk, cdrom or floppy)");
  }
  itf.interfaceClass = known->first;
  itf.path = reader_.Text(*devicePath, PathKey(at, "path"));
  if (const Json* n = JsonReader::Member(x, "deviceNumber")) {
    itf.deviceNumber = ReadDeviceNumber(*n, PathKey(at, "deviceNumber"));
  }
  if (const Json* id = JsonReader::Member(x, "instanceId")) {
    itf.instanceId = reader_.Text(*id, PathKey(at, "instanceId"));
  }
  if (const Json* props = JsonReader::Member(x, "properties")) {
    const std::string pp = PathKey(at, "properties");
    reader_.Object(*props, pp, {"class", "friendlyName", "deviceDesc", "removalPolicy"});
    // A property given as null is skipped and stays unset, the same as leaving it out.
    for (const auto& [field, f] : props->items()) {
      if (f.is_null()) continue;
      const std::string fp = PathKey(pp, field);
      if (field == "class") itf.className = reader_.Text(f, fp);
      if (field == "friendlyName") itf.friendlyName = reader_.Text(f, fp);
      if (field == "deviceDesc") itf.deviceDesc = reader_.Text(f, fp);
      if (field == "removalPolicy") itf.removalPolicy = reader_.U32(f, fp);
    }
  }
  if (const Json* parents = JsonReader::Member(x, "parents")) {
    const std::string pp = PathKey(at, "parents");
    reader_.Array(*parents, pp);
    for (std::size_t k = 0; k < parents->size(); ++k) {
      itf.parents.push_back(reader_.Text((*parents)[k], PathIndex(pp, k)));
    }
  }
  // eject admits only the vetoes key; an eject object without vetoes leaves the count unchanged.
  if (const Json* eject = JsonReader::Member(x, "eject")) {
    const std::string ep = PathKey(at, "eject");
    reader_.Object(*eject, ep, {"vetoes"});
    if (const Json* v = JsonReader::Member(*eject, "vetoes")) {
      itf.vetoes = reader_.U32(*v, PathKey(ep, "vetoes"));
    }
  }
  return itf;
}

Json WriteInterface(const Interface& i) {
  Json out = Json::object();
  // No class key is written when interfaceClass matches no table entry.
  for (const auto& [cls, name] : kClasses) {
    if (cls == i.interfaceClass) out["class"] = std::string(name);
  }
  out["path"] = Latin1ToUtf8(i.path);
  if (i.deviceNumber) out["deviceNumber"] = WriteDeviceNumber(*i.deviceNumber);
  if (i.instanceId) out["instanceId"] = Latin1ToUtf8(*i.instanceId);
  Json properties = Json::object();
  if (i.className) properties["class"] = Latin1ToUtf8(*i.className);
  if (i.friendlyName) properties["friendlyName"] = Latin1ToUtf8(*i.friendlyName);
  if (i.deviceDesc) properties["deviceDesc"] = Latin1ToUtf8(*i.deviceDesc);
  if (i.removalPolicy) properties["removalPolicy"] = *i.removalPolicy;
  // The properties object is written only when at least one property is set.
  if (!properties.empty()) out["properties"] = std::move(properties);
  if (!i.parents.empty()) {
    Json parents = Json::array();
    for (const std::string& p : i.parents) parents.push_back(Latin1ToUtf8(p));
    out["parents"] = std::move(parents);
  }
  // A zero veto count writes no eject key at all.
  if (i.vetoes != 0) out["eject"] = Json{{"vetoes", i.vetoes}};
  return out;
}

}  // namespace zentrova::platform::sim
