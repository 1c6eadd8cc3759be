// The codec's top level: the format key, the section list and `set`.

#include <array>
#include <fstream>

#include "platform/sim/machine_text.h"
#include "platform/sim/section_codec.h"
#include "platform/sim/sim_machine.h"
#include "platform/utf8_path.h"

namespace zentrova::platform::sim {
namespace {

// Reads a whole machine document, a section patch or a single drive, and writes machines and
// patches back as JSON. ReadMachine checks the format key, gathers every other key except events
// into one object and hands it to ReadSections, the same reader used for a set event, then checks
// that drives name known devices and reads the events against the finished sections. A
// SectionsPatch records which sections were named as well as their values, and ApplyPatch copies
// only those into a target. The table below fixes the section names and the order WriteMachineJson
// writes them in.
constexpr std::array<std::pair<Section, std::string_view>, 10> kSections{{
    {Section::kClock, "clock"},
    {Section::kOs, "os"},
    {Section::kRegistry, "registry"},
    {Section::kDrives, "drives"},
    {Section::kPhysicalDrives, "physicalDrives"},
    {Section::kInterfaces, "interfaces"},
    {Section::kUsb, "usb"},
    {Section::kDevices, "devices"},
    {Section::kPciVendors, "pciVendors"},
    {Section::kDriveDatabase, "driveDatabase"},
}};

Section SectionOf(std::string_view name) {
  for (const auto& [section, text] : kSections) {
    if (text == name) return section;
  }
  return Section::kClock;  // the reader admits section names only
}

Json WriteSection(const Sections& s, Section section) {
  switch (section) {
    case Section::kClock:
      return WriteClock(s.clock);
    case Section::kOs:
      // A missing os or drive database writes null, which ReadSections reads back as the default.
      return s.os ? WriteOs(*s.os) : Json(nullptr);
    case Section::kRegistry:
      return WriteRegistry(s.registry);
    case Section::kDrives: {
      Json drives = Json::array();
      for (const Drive& d : s.drives) drives.push_back(WriteDrive(d));
      return drives;
    }
    case Section::kPhysicalDrives:
      return WritePhysicalDrives(s.physicalDrives);
    case Section::kInterfaces: {
      Json interfaces = Json::array();
      for (const Interface& i : s.interfaces) interfaces.push_back(WriteInterface(i));
      return interfaces;
    }
    case Section::kUsb:
      return WriteUsb(s.usb);
    case Section::kDevices: {
      Json devices = Json::object();
      for (const auto& [name, device] : s.devices) devices[name] = WriteDevice(device);
      return devices;
    }
    case Section::kPciVendors:
      return WritePciVendors(s.pciVendors);
    case Section::kDriveDatabase:
      return s.driveDatabase ? Json(Latin1ToUtf8(*s.driveDatabase)) : Json(nullptr);
  }
  return nullptr;
}

// A section worth writing at the top level: one that differs from its
// default.
bool Given(const Sections& s, Section section) {
  switch (section) {
    case Section::kClock:
      // A real clock is the default, so only other clock kinds are written at the top level.
      return s.clock.kind != Clock::Kind::kReal;
    case Section::kOs:
      return s.os.has_value();
    case Section::kRegistry:
      return !s.registry.empty();
    case Section::kDrives:
      return !s.drives.empty();
    case Section::kPhysicalDrives:
      return !s.physicalDrives.empty();
    case Section::kInterfaces:
      return !s.interfaces.empty();
    case Section::kUsb:
      return !s.usb.hostControllers.empty();
    case Section::kDevices:
      return !s.devices.empty();
    case Section::kPciVendors:
      return !s.pciVendors.empty();
    case Section::kDriveDatabase:
      return s.driveDatabase.has_value();
  }
  return false;
}

}  // namespace

// Returns an empty view for a section with no table entry.
std::string_view SectionName(Section section) {
  for (const auto& [s, text] : kSections) {
    if (s == section) return text;
  }
  return {};
}

Machine MachineReader::ReadMachine(const Json& root) const {
  const std::string path = "$";
  reader_.Object(root, path,
                 {"format", "clock", "os", "registry", "drives", "physicalDrives", "interfaces",
                  "usb", "devices", "pciVendors", "driveDatabase", "events"});
  // The format key may be left out; when present its text must match kFormat exactly.
  if (const Json* format = JsonReader::Member(root, "format")) {
    const std::string formatPath = PathKey(path, "format");
    if (reader_.Utf8(*format, formatPath) != kFormat) {
      reader_.Fail(formatPath, "unsupported format " + format->dump() + " (expected \"" +
                                   std::string(kFormat) + "\")");
    }
  }
  Machine machine;
  Json sections = Json::object();
  for (const auto& [key, value] : root.items()) {
    // Events are kept out because ReadSections admits only section keys.
    if (key != "format" && key != "events") sections[key] = value;
  }
  machine.sections = ReadSections(sections, path).values;
  // Checked after all sections are read, since the devices key may follow drives in the object.
  CheckDriveDevices(machine.sections.drives, machine.sections.devices, PathKey(path, "drives"));
  if (const Json* events = JsonReader::Member(root, "events")) {
    // Events are read last so their device checks start from the finished devices section.
    machine.events = ReadEvents(*events, PathKey(path, "events"), machine.sections);
  }
  return machine;
}

SectionsPatch MachineReader::ReadSections(const Json& object, const std::string& path) const {
  reader_.Object(object, path,
                 {"clock", "os", "registry", "drives", "physicalDrives", "interfaces", "usb",
                  "devices", "pciVendors", "driveDatabase"});
  SectionsPatch patch;
  Sections& into = patch.values;
  // A section given as null takes its default, like an absent one.
  for (const auto& [key, value] : object.items()) {
    const std::string at = PathKey(path, key);
    const Section section = SectionOf(key);
    // A section is recorded even when null, so applying the patch resets it to its default: {"os":
    // null} lists kOs while values.os stays empty, and ApplyPatch then clears the target's os.
    patch.named.push_back(section);
    if (value.is_null()) continue;
    switch (section) {
      case Section::kClock:
        into.clock = ReadClock(value, at);
        break;
      case Section::kOs:
        into.os = ReadOs(value, at);
        break;
      case Section::kRegistry:
        into.registry = ReadRegistry(value, at);
        break;
      case Section::kDrives:
        into.drives = ReadDrives(value, at);
        break;
      case Section::kPhysicalDrives:
        into.physicalDrives = ReadPhysicalDrives(value, at);
        break;
      case Section::kInterfaces:
        into.interfaces = ReadInterfaces(value, at);
        break;
      case Section::kUsb:
        into.usb = ReadUsb(value, at);
        break;
      case Section::kDevices:
        into.devices = ReadDevices(value, at);
        break;
      case Section::kPciVendors:
        into.pciVendors = ReadPciVendors(value, at);
        break;
      case Section::kDriveDatabase:
        into.driveDatabase = ReadDriveDatabase(value, at);
        break;
    }
  }
  return patch;
}

void MachineReader::CheckDriveDevices(const std::vector<Drive>& drives,
                                      const std::map<std::string, Device>& devices,
                                      const std::string& drivesPath) const {
  std::set<std::string> known;
  for (const auto& [name, device] : devices) known.insert(name);
  for (std::size_t i = 0; i < drives.size(); ++i) {
    CheckDeviceKnown(drives[i], known, PathIndex(drivesPath, i));
  }
}

void MachineReader::CheckDeviceKnown(const Drive& drive, const std::set<std::string>& known,
                                     const std::string& drivePath) const {
  if (drive.device && !known.count(*drive.device)) {
    reader_.Fail(PathKey(drivePath, "device"),
                 "names no device: \"" + *drive.device + "\" is not a key of \"devices\"");
  }
}

Json WritePatch(const SectionsPatch& patch) {
  Json out = Json::object();
  // Every named section is written, defaults included, so a null in a patch survives a write and a
  // read.
  for (const Section section : patch.named) {
    out[std::string(SectionName(section))] = WriteSection(patch.values, section);
  }
  return out;
}

void ApplyPatch(const SectionsPatch& patch, Sections& into) {
  const Sections& from = patch.values;
  // Sections not listed in patch.named are left untouched in into.
  for (const Section section : patch.named) {
    switch (section) {
      case Section::kClock:
        into.clock = from.clock;
        break;
      case Section::kOs:
        into.os = from.os;
        break;
      case Section::kRegistry:
        into.registry = from.registry;
        break;
      case Section::kDrives:
        into.drives = from.drives;
        break;
      case Section::kPhysicalDrives:
        into.physicalDrives = from.physicalDrives;
        break;
      case Section::kInterfaces:
        into.interfaces = from.interfaces;
        break;
      case Section::kUsb:
        into.usb = from.usb;
        break;
      case Section::kDevices:
        into.devices = from.devices;
        break;
      case Section::kPciVendors:
        into.pciVendors = from.pciVendors;
        break;
      case Section::kDriveDatabase:
        into.driveDatabase = from.driveDatabase;
        break;
    }
  }
}

Machine ReadMachine(const std::string& text, const std::string& name,
                    const ResponderCatalog* responders) {
  const MachineReader reader(name, responders);
  return reader.ReadMachine(reader.json().Parse(text));
}

Machine ReadMachineFile(const std::string& path, const ResponderCatalog* responders) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw MachineError(path + ": cannot open the machine file");
  // An over-long file is refused as soon as it passes the limit, without
  // being read whole.
  std::string text;
  std::array<char, 64 * 1024> chunk{};
  // The last short read fails, but gcount still holds its bytes, so the loop runs once more to
  // keep them and stops when gcount is 0; at most one 64 KiB chunk past kMaxMachineFileBytes is
  // held before the failure.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxMachineFileBytes) JsonReader(path).FailTooLarge();
  }
  // bad rather than fail is tested because reaching end of file sets failbit on a normal finish.
  if (in.bad()) throw MachineError(path + ": cannot read the machine file");
  return ReadMachine(text, path, responders);
}

Drive ReadDrive(const std::string& text, const std::string& name) {
  // Standalone readers get no responder catalog and use "$" as the root of their paths.
  const MachineReader reader(name, nullptr);
  return reader.ReadDrive(reader.json().Parse(text), "$");
}

SectionsPatch ReadPatch(const std::string& text, const std::string& name) {
  const MachineReader reader(name, nullptr);
  return reader.ReadSections(reader.json().Parse(text), "$");
}

Json WriteMachineJson(const Machine& machine) {
  Json out = Json::object();
  out["format"] = std::string(kFormat);
  for (const auto& [section, name] : kSections) {
    // Sections left at their default are omitted, and the rest follow the table's order.
    if (Given(machine.sections, section)) {
      out[std::string(name)] = WriteSection(machine.sections, section);
    }
  }
  if (!machine.events.empty()) {
    Json events = Json::array();
    for (const Event& e : machine.events) events.push_back(WriteEvent(e));
    out["events"] = std::move(events);
  }
  return out;
}

std::string WriteMachine(const Machine& machine) {
  // Indented by two spaces, with a final newline.
  return WriteMachineJson(machine).dump(2) + "\n";
}

}  // namespace zentrova::platform::sim
