/*
 * Builds a simulated machine model from what a recording run captured, and hands it to the machine
 * codec for JSON. MachineOf copies the clock, OS versions and registry, then adds each listed
 * drive in listing order, the physical drives, and the interfaces with their instance properties
 * and parent chain. It also adds the USB tree and per-device rules. DeviceNameOf ties drives,
 * SCSI/ATA commands, NVMe commands and PCIe links to one device name, so a drive and its requests
 * land on the same device.
 */
#include "platform/capture/machine_writer.h"

#include <array>
#include <set>

#include "platform/ascii_case.h"
#include "platform/capture/command_rules.h"
#include "platform/device_type.h"
#include "platform/request_blocks.h"
#include "platform/sim/machine_codec.h"
#include "platform/sim/machine_text.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::capture {

namespace {

bool SentTo(char letter, const CapturedMachine& captured) {
  // Linear scans of both command lists; the result decides whether the drive names a device at
  // all.
  for (const CapturedCommand& c : captured.commands) {
    if (c.drive == letter) return true;
  }
  for (const CapturedNvmeCommand& c : captured.nvmeCommands) {
    if (c.drive == letter) return true;
  }
  return false;
}

// An NVMe command's answer as a rule: the data, an error status or the
// failure. A command asked again with another answer gets its own rule,
// each used once.
sim::NvmeRule NvmeRuleOf(const CapturedNvmeCommand& c) {
  sim::NvmeRule rule;
  rule.opcode = c.opcode;
  rule.cdw10 = c.cdw10;
  rule.adapterProperty = c.adapterProperty;
  if (!c.ok) {
    rule.answer.kind = sim::Answer::Kind::kFail;
    rule.answer.reason = c.reason;
  } else if (c.status != 0) {
    rule.answer.kind = sim::Answer::Kind::kAborted;
  } else {
    rule.answer.kind = sim::Answer::Kind::kData;
    rule.answer.data = c.data;
  }
  return rule;
}

void AddNvmeRule(std::vector<sim::NvmeRule>& rules, sim::NvmeRule rule) {
  // Earlier rules with the same opcode and cdw10 are checked in order: an equal answer ends the
  // call with nothing added, and a differing one is made single-use; a new answer is appended
  // after them.
  for (sim::NvmeRule& earlier : rules) {
    if (earlier.opcode != rule.opcode || earlier.cdw10 != rule.cdw10) continue;
    if (earlier.answer == rule.answer) return;
    earlier.times = 1;
  }
  rules.push_back(std::move(rule));
}

sim::Drive DriveOf(char letter, const CapturedDrive& d, bool hasCommands) {
  sim::Drive drive;
  drive.letter = letter;
  // A drive whose type was never asked is written as fixed.
  drive.driveType = d.driveType.value_or(kDriveFixed);
  drive.dosDevice = d.dosDevice;
  // Written "false" only for an open that never succeeded.
  drive.openQuery = !d.queryOpen.Refused();
  drive.openVolume = !d.volumeOpen.Refused();
  drive.openEject = !d.ejectOpen.Refused();
  if (d.descriptor) drive.descriptor = ParseStorageDescriptor(*d.descriptor);
  drive.deviceNumber = d.deviceNumber;
  drive.characteristics = d.characteristics;
  drive.fileSystem = d.fileSystem;
  drive.totalBytes = d.totalBytes;
  drive.geometry = d.geometry;
  drive.partition = d.partition;
  // Only drives that received commands point at a device, so a drive with no requests names none.
  if (hasCommands) drive.device = DeviceNameOf(letter, d);
  return drive;
}

std::map<std::string, sim::Device> DevicesOf(const CapturedMachine& captured) {
  std::map<std::string, std::vector<const CapturedCommand*>> byDevice;
  for (const CapturedCommand& c : captured.commands) {
    const auto drive = captured.drives.find(c.drive);
    // A command on a letter with no captured drive entry is skipped, since no device name can be
    // derived for it.
    if (drive == captured.drives.end()) continue;
    byDevice[DeviceNameOf(c.drive, drive->second)].push_back(&c);
  }
  std::map<std::string, sim::Device> devices;
  // Pointers were pushed in capture order, so DeviceRules sees each device's requests in the order
  // they were sent.
  for (const auto& [name, commands] : byDevice) devices[name] = DeviceRules(commands);
  for (const CapturedNvmeCommand& c : captured.nvmeCommands) {
    const auto drive = captured.drives.find(c.drive);
    if (drive == captured.drives.end()) continue;
    AddNvmeRule(devices[DeviceNameOf(c.drive, drive->second)].nvme, NvmeRuleOf(c));
  }
  for (const auto& [letter, link] : captured.links) {
    const auto drive = captured.drives.find(letter);
    if (drive == captured.drives.end()) continue;
    const auto device = devices.find(DeviceNameOf(letter, drive->second));
    // A link is attached only to a device that already exists from commands; a link for a drive
    // with no requests is dropped.
    if (device != devices.end()) device->second.pcieLink = link;
  }
  return devices;
}

// The parent, grandparent, ... of an instance as far as they were asked.
std::vector<std::string> ParentsOf(const CapturedMachine& captured, const std::string& id) {
  std::vector<std::string> parents;
  // The seen set, keyed by folded ID, stops a cycle: with parents a to b and b to a, the walk from
  // a yields only b.
  std::set<std::string> seen{ToAsciiLower(id)};
  for (auto it = captured.parents.find(ToAsciiLower(id)); it != captured.parents.end();
       it = captured.parents.find(ToAsciiLower(it->second))) {
    if (!seen.insert(ToAsciiLower(it->second)).second) break;
    parents.push_back(it->second);
  }
  return parents;
}

sim::Interface InterfaceOf(const CapturedMachine& captured, const CapturedInterface& i) {
  sim::Interface itf;
  itf.interfaceClass = i.interfaceClass;
  itf.path = i.path;
  itf.deviceNumber = i.deviceNumber;
  // Without an instance ID there are no properties or parents to look up.
  if (!i.instanceId) return itf;
  itf.instanceId = i.instanceId;
  if (const auto it = captured.instances.find(ToAsciiLower(*i.instanceId));
      it != captured.instances.end()) {
    itf.className = it->second.className;
    itf.friendlyName = it->second.friendlyName;
    itf.deviceDesc = it->second.deviceDesc;
    itf.removalPolicy = it->second.removalPolicy;
  }
  itf.parents = ParentsOf(captured, *i.instanceId);
  return itf;
}

// Only what was answered: a form that failed or was never asked fails on
// replay, instead of answering the simulated backend's own record.
sim::OsRecord OsOf(const CapturedSystem& s) {
  return sim::OsRecord{s.extended, s.plain, s.actual, s.nativeName};
}

sim::Clock ClockOf(const std::optional<std::optional<std::tm>>& asked) {
  sim::Clock clock;
  // An unasked clock stays at its default kind; an asked one is fixed to the recorded time, or
  // fails when the conversion failed.
  if (!asked) return clock;
  clock.kind = *asked ? sim::Clock::Kind::kFixed : sim::Clock::Kind::kFail;
  if (*asked) clock.time = **asked;
  return clock;
}

sim::Registry RegistryOf(const CapturedSystem& s) {
  sim::Registry registry;
  for (const auto& [folded, key] : s.registry) {
    sim::RegistryKey& out = registry[folded];
    out.name = key.name;
    for (const auto& [foldedName, value] : key.values) {
      out.values[foldedName] = sim::RegistryValue{value.name, value.text};
    }
  }
  return registry;
}

}  // namespace

std::string DeviceNameOf(char letter, const CapturedDrive& drive) {
  if (drive.deviceNumber) {
    const DeviceNumber& n = *drive.deviceNumber;
    // A drive reporting disk number 2 becomes "disk2"; one without a disk or CD-ROM number, on
    // letter E, becomes "drive-E".
    if (n.deviceType == device_type::kDisk) return "disk" + std::to_string(n.deviceNumber);
    if (n.deviceType == device_type::kCdrom) return "cdrom" + std::to_string(n.deviceNumber);
  }
  return std::string("drive-") + letter;
}

sim::Machine MachineOf(const CapturedMachine& captured) {
  sim::Machine machine;
  sim::Sections& s = machine.sections;
  s.clock = ClockOf(captured.system.clock);
  s.os = OsOf(captured.system);
  s.registry = RegistryOf(captured.system);
  for (const char letter : captured.listed) {
    // at() throws if a listed letter has no drive entry.
    s.drives.push_back(DriveOf(letter, captured.drives.at(letter), SentTo(letter, captured)));
  }
  for (const auto& [n, physical] : captured.physicalDrives) {
    s.physicalDrives[n] = {physical.geometry, physical.lengthBytes};
  }
  for (const CapturedInterface& i : captured.interfaces) {
    s.interfaces.push_back(InterfaceOf(captured, i));
  }
  s.usb = UsbTreeOf(captured);
  s.devices = DevicesOf(captured);
  s.pciVendors = captured.pciVendors;
  s.driveDatabase = captured.driveDatabase;
  return machine;
}

nlohmann::ordered_json MachineJson(const CapturedMachine& captured) {
  return sim::WriteMachineJson(MachineOf(captured));
}

}  // namespace zentrova::platform::capture
