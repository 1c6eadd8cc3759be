/*
 * Builds the simulated machine from a file, text or model, applies event changes to its sections
 * and opens handles on platform paths. Construction serves the devices and copies the USB tree
 * before moving the sections into Impl. Changes and opens run under Impl's mutex; a set is checked
 * on a copy before it replaces the sections. Handles record what they were opened on and are
 * numbered upward from kFirstHandle.
 */
#include "platform/sim/sim_machine.h"

#include <algorithm>
#include <set>

#include "platform/ascii_case.h"
#include "platform/sim/machine_codec.h"
#include "platform/sim/section_codec.h"
#include "platform/sim/sim_machine_impl.h"

namespace zentrova::platform::sim {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";  // \\.\ before a device name
constexpr std::string_view kPhysicalDrive = "PHYSICALDRIVE";
constexpr std::string_view kHostController = "HCD";

// Reads the decimal number after a case-insensitive prefix: "PhysicalDrive12" gives 12, while a
// bare prefix, a non-digit or more than nine digits gives nothing; nine digits keep the value
// below 2^32.
std::optional<std::uint32_t> DecimalAfter(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() ||
      !EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  const std::string_view digits = text.substr(prefix.size());
  if (digits.size() > 9) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

const Hub* FindHub(const Hub* hub, std::string_view name) {
  if (!hub) return nullptr;
  if (EqualsIgnoringAsciiCase(hub->name, name)) return hub;
  for (const Port& port : hub->ports) {
    if (const Hub* found = FindHub(port.hub.get(), name)) return found;
  }
  return nullptr;
}

}  // namespace

// The drive letter of "E:\", "E:" or "E"; 0 for anything else.
char LetterOf(std::string_view root) {
  // Example: "e:\" gives 'E', while "E:/" and "EF" give 0, because the second and third characters
  // must be ':' and '\'.
  if (root.empty() || root.size() > 3) return 0;
  const char c = AsciiUpper(root[0]);
  if (c < 'A' || c > 'Z') return 0;
  if (root.size() >= 2 && root[1] != ':') return 0;
  if (root.size() == 3 && root[2] != '\\') return 0;
  return c;
}

SimMachine::SimMachine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SimMachine::~SimMachine() = default;

std::unique_ptr<SimMachine> SimMachine::FromFile(const std::string& path,
                                                 const ResponderRegistry& responders) {
  // The catalog lets the codec check responder names and parameters while reading; it lives only
  // for the read.
  const RegistryCatalog catalog(responders);
  return FromModel(ReadMachineFile(path, &catalog), path, responders);
}

std::unique_ptr<SimMachine> SimMachine::FromText(const std::string& text, const std::string& name,
                                                 const ResponderRegistry& responders) {
  const RegistryCatalog catalog(responders);
  return FromModel(ReadMachine(text, name, &catalog), name, responders);
}

std::unique_ptr<SimMachine> SimMachine::FromModel(Machine machine, const std::string& name,
                                                  const ResponderRegistry& responders) {
  auto impl = std::make_unique<Impl>();
  impl->name = name;
  impl->responders = responders;
  // Devices and the USB tree are taken from machine.sections before it is moved into Impl below.
  impl->devices = ServeDevices(machine.sections.devices, responders, JsonReader(name), "$.devices");
  impl->usb = std::make_shared<const UsbTree>(machine.sections.usb);
  impl->machine = std::move(machine.sections);
  impl->events = std::move(machine.events);
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<SimMachine>(new SimMachine(std::move(impl)));
}

const std::vector<CommandRecord>& SimMachine::Commands() const { return impl_->commands; }

std::vector<std::string> SimMachine::EjectRequests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->ejectRequests;
}
const std::vector<Event>& SimMachine::Events() const { return impl_->events; }
const std::vector<NvmeCommandRecord>& SimMachine::NvmeCommands() const {
  return impl_->nvmeCommands;
}

void SimMachine::ApplySet(const SectionsPatch& patch) {
  const MachineReader reader(impl_->name, nullptr);
  std::lock_guard lock(impl_->mutex);
  // The patch is applied and checked on a copy, so an exception from ApplyPatch, the drive check
  // or ServeDevices leaves the machine unchanged.
  Sections next = impl_->machine;
  ApplyPatch(patch, next);
  reader.CheckDriveDevices(next.drives, next.devices, "$.drives");
  const auto named = [&patch](Section s) {
    return std::find(patch.named.begin(), patch.named.end(), s) != patch.named.end();
  };
  // Devices are served again only when the patch names their section; otherwise the existing
  // served devices are kept as they are.
  if (named(Section::kDevices)) {
    impl_->devices = ServeDevices(next.devices, impl_->responders, reader.json(), "$.devices");
  }
  // A new tree object is made, and handles opened earlier keep the old one through their
  // shared_ptr.
  if (named(Section::kUsb)) impl_->usb = std::make_shared<const UsbTree>(next.usb);
  impl_->machine = std::move(next);
}

void SimMachine::ApplySet(const std::string& sectionsJson) {
  ApplySet(ReadPatch(sectionsJson, impl_->name));
}

void SimMachine::AddDrive(const std::string& driveJson) {
  AddDrive(ReadDrive(driveJson, impl_->name));
}

void SimMachine::AddDrive(const Drive& added) {
  const MachineReader reader(impl_->name, nullptr);
  Drive drive = added;
  std::lock_guard lock(impl_->mutex);
  std::set<std::string> known;
  for (const auto& [key, device] : impl_->machine.devices) known.insert(key);
  reader.CheckDeviceKnown(drive, known, "$");
  auto& drives = impl_->machine.drives;
  // A drive of the same letter is replaced; otherwise letter order decides.
  const auto same = std::find_if(drives.begin(), drives.end(),
                                 [&](const Drive& d) { return d.letter == drive.letter; });
  if (same != drives.end()) {
    *same = std::move(drive);
    return;
  }
  // Inserting before the first later letter keeps sorted drives sorted: with C and F present,
  // adding E gives C, E, F.
  const auto after = std::find_if(drives.begin(), drives.end(),
                                  [&](const Drive& d) { return d.letter > drive.letter; });
  drives.insert(after, std::move(drive));
}

void SimMachine::RemoveDrive(char letter) {
  std::lock_guard lock(impl_->mutex);
  // LetterOf upper-cases, so 'e' removes drive E.
  const char upper = LetterOf(std::string(1, letter));
  std::erase_if(impl_->machine.drives, [upper](const Drive& d) { return d.letter == upper; });
}

Handle SimMachine::Open(const std::string& path, Access access) {
  std::lock_guard lock(impl_->mutex);
  return impl_->OpenLocked(path, access);
}

Handle SimMachine::Impl::OpenLocked(const std::string& path, Access access) {
  // Interface paths are tried first, as whole paths compared without regard to case; an interface
  // without a device number cannot be opened.
  for (const Interface& itf : machine.interfaces) {
    if (EqualsIgnoringAsciiCase(itf.path, path)) {
      if (!itf.deviceNumber) return kInvalidHandle;
      OpenHandle open;
      open.kind = OpenHandle::Kind::kInterface;
      open.interfaceNumber = *itf.deviceNumber;
      return Add(open);
    }
  }
  if (path.size() <= kDevicePrefix.size() ||
      path.compare(0, kDevicePrefix.size(), kDevicePrefix) != 0) {
    return kInvalidHandle;
  }
  const std::string_view name = std::string_view(path).substr(kDevicePrefix.size());
  // "X:" opens a volume; the access mode picks the handle kind and which of the drive's open flags
  // permits it.
  if (name.size() == 2 && name[1] == ':') {
    const Drive* drive = DriveByLetter(LetterOf(name));
    if (!drive) return kInvalidHandle;
    OpenHandle open;
    open.letter = drive->letter;
    bool allowed = false;
    switch (access) {
      case Access::kQuery:
        open.kind = OpenHandle::Kind::kDriveQuery;
        allowed = drive->openQuery;
        break;
      case Access::kReadWrite:
      case Access::kWrite:
        open.kind = OpenHandle::Kind::kDriveVolume;
        allowed = drive->openVolume;
        break;
      case Access::kNone:
        open.kind = OpenHandle::Kind::kDriveEject;
        allowed = drive->openEject;
        break;
    }
    return allowed ? Add(open) : kInvalidHandle;
  }
  if (const auto n = DecimalAfter(name, kPhysicalDrive)) {
    if (!machine.physicalDrives.count(*n)) return kInvalidHandle;
    OpenHandle open;
    open.kind = OpenHandle::Kind::kPhysical;
    open.number = *n;
    return Add(open);
  }
  // An HCD name with no matching controller number falls through to the hub search below.
  if (const auto n = DecimalAfter(name, kHostController)) {
    for (const HostController& hc : usb->hostControllers) {
      if (hc.number == *n) {
        OpenHandle open;
        open.kind = OpenHandle::Kind::kHcd;
        // The handle holds the tree's shared_ptr, so hostController and hub stay valid after a
        // later set replaces usb.
        open.usb = usb;
        open.hostController = &hc;
        return Add(open);
      }
    }
  }
  // Hubs are found by name in every controller's tree; a hub whose open flag is false refuses.
  for (const HostController& hc : usb->hostControllers) {
    if (const Hub* hub = FindHub(hc.rootHub.get(), name)) {
      if (!hub->open) return kInvalidHandle;
      OpenHandle open;
      open.kind = OpenHandle::Kind::kHub;
      open.usb = usb;
      open.hub = hub;
      return Add(open);
    }
  }
  return kInvalidHandle;
}

void SimMachine::Close(Handle handle) {
  std::lock_guard lock(impl_->mutex);
  // Erasing an unknown handle does nothing, and numbers are not reused because nextHandle only
  // grows.
  impl_->handles.erase(handle);
}

}  // namespace zentrova::platform::sim
