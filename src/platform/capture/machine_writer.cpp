#include "platform/capture/machine_writer.h"

#include <array>

#include "platform/capture/command_rules.h"
#include "platform/request_blocks.h"
#include "platform/sim/machine_reader.h"
#include "platform/sim/text.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::capture {

namespace {

using Json = nlohmann::ordered_json;
namespace sd = storage_descriptor;

constexpr std::uint32_t kFileDeviceCdrom = 2;
constexpr std::uint32_t kFileDeviceDisk = 7;
constexpr std::size_t kClockTextSize = sizeof("YYYY-MM-DD HH:MM:SS");

std::string Text(const std::string& eightBit) { return sim::Latin1ToUtf8(eightBit); }

// A zero-terminated text of the descriptor, or null when its offset is 0
// or lies outside the descriptor.
Json DescriptorText(std::span<const std::uint8_t> d, std::size_t offsetField) {
  if (d.size() < offsetField + 4) return nullptr;
  const std::size_t at = ReadLe32(d, offsetField);
  if (at == 0 || at >= d.size()) return nullptr;
  std::string text;
  for (std::size_t i = at; i < d.size() && d[i] != 0; ++i) text.push_back(static_cast<char>(d[i]));
  return Text(text);
}

Json DescriptorJson(std::span<const std::uint8_t> d) {
  Json out = Json::object();
  out["busType"] = d.size() >= sd::kBusType + 4 ? ReadLe32(d, sd::kBusType) : 0;
  const std::array<std::pair<const char*, std::size_t>, 4> texts{{
      {"vendor", sd::kVendorIdOffset},
      {"product", sd::kProductIdOffset},
      {"revision", sd::kProductRevisionOffset},
      {"serial", sd::kSerialNumberOffset},
  }};
  for (const auto& [key, field] : texts) {
    Json text = DescriptorText(d, field);
    if (!text.is_null()) out[key] = std::move(text);
  }
  return out;
}

Json DeviceNumberJson(const DeviceNumber& n) {
  return Json{{"deviceType", n.deviceType},
              {"deviceNumber", n.deviceNumber},
              {"partitionNumber", n.partitionNumber}};
}

Json GeometryJson(const DiskGeometry& g) {
  return Json{{"cylinders", g.cylinders},
              {"mediaType", g.mediaType},
              {"tracksPerCylinder", g.tracksPerCylinder},
              {"sectorsPerTrack", g.sectorsPerTrack},
              {"bytesPerSector", g.bytesPerSector}};
}

Json PartitionJson(const PartitionInformation& p) {
  return Json{{"startingOffset", p.startingOffset},  {"partitionLength", p.partitionLength},
              {"hiddenSectors", p.hiddenSectors},    {"partitionNumber", p.partitionNumber},
              {"partitionType", p.partitionType},    {"bootIndicator", p.bootIndicator},
              {"recognized", p.recognizedPartition}, {"rewrite", p.rewritePartition}};
}

void PutOpens(const CapturedDrive& d, Json& out) {
  if (d.queryOpen.Refused()) out["openQuery"] = false;
  if (d.volumeOpen.Refused()) out["openVolume"] = false;
  if (d.ejectOpen.Refused()) out["openEject"] = false;
}

Json DriveJson(char letter, const CapturedDrive& d, bool hasCommands) {
  Json out = Json::object();
  out["root"] = std::string(1, letter) + ":\\";
  if (d.driveType) out["driveType"] = *d.driveType;
  if (d.dosDevice) out["dosDevice"] = Text(*d.dosDevice);
  PutOpens(d, out);
  if (d.descriptor) out["descriptor"] = DescriptorJson(*d.descriptor);
  if (d.deviceNumber) out["deviceNumber"] = DeviceNumberJson(*d.deviceNumber);
  if (d.characteristics) out["characteristics"] = *d.characteristics;
  if (d.fileSystem) out["fileSystem"] = Text(*d.fileSystem);
  if (d.totalBytes) out["totalBytes"] = *d.totalBytes;
  if (d.geometry) out["geometry"] = GeometryJson(*d.geometry);
  if (d.partition) out["partition"] = PartitionJson(*d.partition);
  if (hasCommands) out["device"] = DeviceNameOf(letter, d);
  return out;
}

bool SentTo(char letter, const CapturedMachine& captured) {
  for (const CapturedCommand& c : captured.commands) {
    if (c.drive == letter) return true;
  }
  return false;
}

Json DrivesJson(const CapturedMachine& captured) {
  Json drives = Json::array();
  for (const char letter : captured.listed) {
    drives.push_back(DriveJson(letter, captured.drives.at(letter), SentTo(letter, captured)));
  }
  return drives;
}

Json DevicesJson(const CapturedMachine& captured) {
  std::map<std::string, std::vector<const CapturedCommand*>> byDevice;
  for (const CapturedCommand& c : captured.commands) {
    const auto drive = captured.drives.find(c.drive);
    if (drive == captured.drives.end()) continue;
    byDevice[DeviceNameOf(c.drive, drive->second)].push_back(&c);
  }
  Json devices = Json::object();
  for (const auto& [name, commands] : byDevice) devices[name] = DeviceRules(commands);
  return devices;
}

Json PhysicalDrivesJson(const CapturedMachine& captured) {
  Json out = Json::object();
  for (const auto& [n, geometry] : captured.physicalDrives) {
    Json drive = Json::object();
    if (geometry) drive["geometry"] = GeometryJson(*geometry);
    out[std::to_string(n)] = std::move(drive);
  }
  return out;
}

const char* ClassName(InterfaceClass c) {
  switch (c) {
    case InterfaceClass::kCdrom:
      return "cdrom";
    case InterfaceClass::kFloppy:
      return "floppy";
    case InterfaceClass::kDisk:
      break;
  }
  return "disk";
}

Json PropertiesJson(const CapturedInstance& i) {
  Json out = Json::object();
  if (i.className) out["class"] = Text(*i.className);
  if (i.friendlyName) out["friendlyName"] = Text(*i.friendlyName);
  if (i.deviceDesc) out["deviceDesc"] = Text(*i.deviceDesc);
  if (i.removalPolicy) out["removalPolicy"] = *i.removalPolicy;
  return out;
}

// The parent, grandparent, ... of an instance as far as they were asked.
Json ParentsJson(const CapturedMachine& captured, const std::string& instanceId) {
  Json parents = Json::array();
  std::set<std::string> seen{sim::FoldCase(instanceId)};
  for (auto it = captured.parents.find(sim::FoldCase(instanceId)); it != captured.parents.end();
       it = captured.parents.find(sim::FoldCase(it->second))) {
    if (!seen.insert(sim::FoldCase(it->second)).second) break;
    parents.push_back(Text(it->second));
  }
  return parents;
}

Json InterfaceJson(const CapturedMachine& captured, const CapturedInterface& i) {
  Json out = Json::object();
  out["class"] = ClassName(i.interfaceClass);
  out["path"] = Text(i.path);
  if (i.deviceNumber) out["deviceNumber"] = DeviceNumberJson(*i.deviceNumber);
  if (!i.instanceId) return out;
  out["instanceId"] = Text(*i.instanceId);
  if (const auto it = captured.instances.find(sim::FoldCase(*i.instanceId));
      it != captured.instances.end()) {
    out["properties"] = PropertiesJson(it->second);
  }
  Json parents = ParentsJson(captured, *i.instanceId);
  if (!parents.empty()) out["parents"] = std::move(parents);
  return out;
}

Json InterfacesJson(const CapturedMachine& captured) {
  Json out = Json::array();
  for (const CapturedInterface& i : captured.interfaces) out.push_back(InterfaceJson(captured, i));
  return out;
}

Json VersionJson(const OsVersion& v, bool extended) {
  Json out{{"platformId", v.platformId},
           {"major", v.major},
           {"minor", v.minor},
           {"build", v.build},
           {"servicePack", Text(v.servicePack)}};
  if (extended) {
    out["productType"] = v.productType;
    out["suiteMask"] = v.suiteMask;
  }
  return out;
}

// Only what was answered: a form that failed or was never asked fails on
// replay, instead of answering the simulated backend's own record.
Json OsJson(const CapturedSystem& s) {
  Json os = Json::object();
  if (s.extended) os["extended"] = VersionJson(*s.extended, true);
  if (s.plain) os["plain"] = VersionJson(*s.plain, false);
  if (s.nativeName) os["native"] = Text(*s.nativeName);
  return os;
}

Json RegistryJson(const CapturedSystem& s) {
  Json out = Json::object();
  for (const auto& [folded, key] : s.registry) {
    Json values = Json::object();
    for (const auto& [foldedName, value] : key.values) values[Text(value.name)] = Text(value.text);
    out[Text(key.name)] = std::move(values);
  }
  return out;
}

std::string ClockText(const std::optional<std::tm>& time) {
  if (!time) return "fail";
  std::array<char, kClockTextSize> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &*time);
  return text.data();
}

}  // namespace

std::string DeviceNameOf(char letter, const CapturedDrive& drive) {
  if (drive.deviceNumber) {
    const DeviceNumber& n = *drive.deviceNumber;
    if (n.deviceType == kFileDeviceDisk) return "disk" + std::to_string(n.deviceNumber);
    if (n.deviceType == kFileDeviceCdrom) return "cdrom" + std::to_string(n.deviceNumber);
  }
  return std::string("drive-") + letter;
}

Json MachineJson(const CapturedMachine& captured) {
  Json machine = Json::object();
  machine["format"] = sim::kFormat;
  if (captured.system.clock) machine["clock"] = ClockText(*captured.system.clock);
  machine["os"] = OsJson(captured.system);
  machine["registry"] = RegistryJson(captured.system);
  machine["drives"] = DrivesJson(captured);
  machine["physicalDrives"] = PhysicalDrivesJson(captured);
  machine["interfaces"] = InterfacesJson(captured);
  machine["usb"] = UsbTreeJson(captured);
  machine["devices"] = DevicesJson(captured);
  return machine;
}

}  // namespace zentrova::platform::capture
