#include "platform/sim/sim_machine.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/ascii_case.h"
#include "platform/request_codec.h"
#include "platform/sim/machine_codec.h"
#include "platform/sim/section_codec.h"
#include "platform/sim/served_devices.h"
#include "platform/sim/served_usb.h"
#include "platform/sim/sha256.h"
#include "platform/sim/text.h"
#include "platform/sim/usb_descriptors.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::sim {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";  // \\.\ before a device name
constexpr std::string_view kPhysicalDrive = "PHYSICALDRIVE";
constexpr std::string_view kHostController = "HCD";
constexpr Handle kFirstHandle = 0x100;

struct OpenHandle {
  enum class Kind { kDriveQuery, kDriveVolume, kDriveEject, kPhysical, kInterface, kHcd, kHub };
  Kind kind = Kind::kDriveQuery;
  char letter = 0;
  std::uint32_t number = 0;  // physical drive number
  DeviceNumber interfaceNumber;
  std::shared_ptr<const UsbTree> usb;  // keeps the tree of a USB handle alive
  const HostController* hostController = nullptr;
  const Hub* hub = nullptr;
};

bool IsDriveHandle(OpenHandle::Kind kind) {
  return kind == OpenHandle::Kind::kDriveQuery || kind == OpenHandle::Kind::kDriveVolume ||
         kind == OpenHandle::Kind::kDriveEject;
}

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

// The drive letter of "E:\", "E:" or "E"; 0 for anything else.
char LetterOf(std::string_view root) {
  if (root.empty() || root.size() > 3) return 0;
  const char c = AsciiUpper(root[0]);
  if (c < 'A' || c > 'Z') return 0;
  if (root.size() >= 2 && root[1] != ':') return 0;
  if (root.size() == 3 && root[2] != '\\') return 0;
  return c;
}

const Hub* FindHub(const Hub* hub, std::string_view name) {
  if (!hub) return nullptr;
  if (EqualsIgnoringAsciiCase(hub->name, name)) return hub;
  for (const Port& port : hub->ports) {
    if (const Hub* found = FindHub(port.hub.get(), name)) return found;
  }
  return nullptr;
}

// The record of a request that came in a whole block, and the request a
// device sees (its command bytes are the record's).
Request RecordRequest(CommandRecord& record, const RequestSummary& sent,
                      std::span<const std::uint8_t> buffer) {
  const bool scsi = record.kind == CommandRecord::Kind::kScsi;
  (scsi ? record.cdb : record.taskFile) = sent.command;
  Request request;
  request.kind = scsi ? CommandKind::kScsi : CommandKind::kAta;
  request.command = scsi ? record.cdb : record.taskFile;
  request.direction = record.direction = sent.direction.value_or(Direction::kNone);
  request.transfer = record.transfer = sent.transferLength;
  record.timeout = sent.timeoutSeconds;
  if (request.direction == Direction::kOut && request.transfer <= buffer.size()) {
    request.payload = buffer.first(request.transfer);
    record.payloadSha256 = Sha256Hex(request.payload);
  }
  return request;
}

std::vector<std::uint8_t> DefaultHubDescriptor() {
  DeviceDescriptorFields fields;
  fields.bDeviceClass = usb_descriptor::kClassHub;
  return BuildDeviceDescriptor(fields);
}

}  // namespace

struct SimMachine::Impl {
  std::string name;
  ResponderRegistry responders;
  Sections machine;
  // The USB tree as handles see it: a `set` gives a new one, handles
  // opened before keep the old one.
  std::shared_ptr<const UsbTree> usb;
  std::map<std::string, ServedDevice> devices;
  std::vector<Event> events;
  std::vector<CommandRecord> commands;
  std::vector<std::string> ejectRequests;
  std::vector<NvmeCommandRecord> nvmeCommands;
  std::map<Handle, OpenHandle> handles;
  Handle nextHandle = kFirstHandle;
  std::mutex mutex;

  const OpenHandle* Find(Handle h) const {
    const auto it = handles.find(h);
    return it == handles.end() ? nullptr : &it->second;
  }
  const Drive* DriveByLetter(char letter) const {
    for (const Drive& d : machine.drives) {
      if (d.letter == letter) return &d;
    }
    return nullptr;
  }
  // The drive behind any of its handles.
  const Drive* DriveOf(Handle h) const {
    const OpenHandle* open = Find(h);
    return open && IsDriveHandle(open->kind) ? DriveByLetter(open->letter) : nullptr;
  }
  const Drive* DriveOfRoot(const std::string& root) const { return DriveByLetter(LetterOf(root)); }
  const Hub* HubOf(Handle h) const {
    const OpenHandle* open = Find(h);
    return open && open->kind == OpenHandle::Kind::kHub ? open->hub : nullptr;
  }
  const Port* PortOf(Handle h, std::uint32_t port) const {
    const Hub* hub = HubOf(h);
    if (!hub || port == 0 || port > hub->ports.size()) return nullptr;
    return &hub->ports[port - 1];
  }
  Interface* InterfaceById(const std::string& id) {
    for (Interface& itf : machine.interfaces) {
      if (itf.instanceId && EqualsIgnoringAsciiCase(*itf.instanceId, id)) return &itf;
    }
    return nullptr;
  }
  Handle Add(OpenHandle open) {
    const Handle h = nextHandle++;
    handles.emplace(h, std::move(open));
    return h;
  }
  Handle OpenLocked(const std::string& path, Access access);
  // Device of a pass-through request, or nullptr when the request fails
  // without reaching one. Sets the record's drive letter.
  ServedDevice* RequestDevice(Handle h, CommandRecord& record);
  // Records a request (nothing of it when its block was short), lets the
  // device answer it when it can be sent, then waits the device's delay.
  PassThroughResult Pass(Handle h, CommandRecord::Kind kind,
                         const std::optional<RequestSummary>& sent, bool sendable,
                         std::span<std::uint8_t> block, std::span<std::uint8_t> buffer);
};

SimMachine::SimMachine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SimMachine::~SimMachine() = default;

std::unique_ptr<SimMachine> SimMachine::FromFile(const std::string& path,
                                                 const ResponderRegistry& responders) {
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
  impl->devices = ServeDevices(machine.sections.devices, responders, JsonReader(name), "$.devices");
  impl->usb = std::make_shared<const UsbTree>(machine.sections.usb);
  impl->machine = std::move(machine.sections);
  impl->events = std::move(machine.events);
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
  Sections next = impl_->machine;
  ApplyPatch(patch, next);
  reader.CheckDriveDevices(next.drives, next.devices, "$.drives");
  const auto named = [&patch](Section s) {
    return std::find(patch.named.begin(), patch.named.end(), s) != patch.named.end();
  };
  if (named(Section::kDevices)) {
    impl_->devices = ServeDevices(next.devices, impl_->responders, reader.json(), "$.devices");
  }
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
  const auto after = std::find_if(drives.begin(), drives.end(),
                                  [&](const Drive& d) { return d.letter > drive.letter; });
  drives.insert(after, std::move(drive));
}

void SimMachine::RemoveDrive(char letter) {
  std::lock_guard lock(impl_->mutex);
  const char upper = LetterOf(std::string(1, letter));
  std::erase_if(impl_->machine.drives, [upper](const Drive& d) { return d.letter == upper; });
}

// Storage.

std::vector<std::string> SimMachine::LogicalDriveStrings() {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> roots;
  for (const Drive& d : impl_->machine.drives) roots.push_back(d.Root());
  return roots;
}

Handle SimMachine::Open(const std::string& path, Access access) {
  std::lock_guard lock(impl_->mutex);
  return impl_->OpenLocked(path, access);
}

Handle SimMachine::Impl::OpenLocked(const std::string& path, Access access) {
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
  if (const auto n = DecimalAfter(name, kHostController)) {
    for (const HostController& hc : usb->hostControllers) {
      if (hc.number == *n) {
        OpenHandle open;
        open.kind = OpenHandle::Kind::kHcd;
        open.usb = usb;
        open.hostController = &hc;
        return Add(open);
      }
    }
  }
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
  impl_->handles.erase(handle);
}

std::optional<std::vector<std::uint8_t>> SimMachine::StorageDescriptor(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  if (!d || !d->descriptor) return std::nullopt;
  return BuildStorageDescriptor(*d->descriptor, {.removable = d->driveType == kDriveRemovable});
}

std::optional<DeviceNumber> SimMachine::GetDeviceNumber(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (open && open->kind == OpenHandle::Kind::kInterface) return open->interfaceNumber;
  const Drive* d = impl_->DriveOf(h);
  return d ? d->deviceNumber : std::nullopt;
}

std::optional<std::uint32_t> SimMachine::DeviceCharacteristics(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  return d ? d->characteristics : std::nullopt;
}

std::optional<DiskGeometry> SimMachine::DriveGeometry(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (open && open->kind == OpenHandle::Kind::kPhysical) {
    const auto it = impl_->machine.physicalDrives.find(open->number);
    return it == impl_->machine.physicalDrives.end() ? std::nullopt : it->second.geometry;
  }
  const Drive* d = impl_->DriveOf(h);
  return d ? d->geometry : std::nullopt;
}

std::optional<PartitionInformation> SimMachine::PartitionInfo(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  return d ? d->partition : std::nullopt;
}

ServedDevice* SimMachine::Impl::RequestDevice(Handle h, CommandRecord& record) {
  const OpenHandle* open = Find(h);
  if (!open || open->kind != OpenHandle::Kind::kDriveVolume) return nullptr;
  const Drive* drive = DriveByLetter(open->letter);
  if (!drive) return nullptr;
  record.drive = drive->letter;
  if (!drive->device) return nullptr;
  const auto it = devices.find(*drive->device);
  return it == devices.end() ? nullptr : &it->second;
}

PassThroughResult SimMachine::Impl::Pass(Handle h, CommandRecord::Kind kind,
                                         const std::optional<RequestSummary>& sent, bool sendable,
                                         std::span<std::uint8_t> block,
                                         std::span<std::uint8_t> buffer) {
  std::uint32_t delayMs = 0;
  PassThroughResult result;
  {
    std::lock_guard lock(mutex);
    CommandRecord record;
    record.kind = kind;
    ServedDevice* device = RequestDevice(h, record);
    if (sent) {
      const Request request = RecordRequest(record, *sent, buffer);
      const bool scsi = kind == CommandRecord::Kind::kScsi;
      if (device && sendable) {
        result = scsi ? AnswerScsi(*device, request, block, buffer)
                      : AnswerAta(*device, request, block, buffer);
        delayMs = device->spec.delayMs;
      }
      record.ok = result.ok;
      record.reason = result.reason;
      record.transferred = scsi ? ReadScsiOutcome(block).transferred : sent->transferLength;
    }
    commands.push_back(std::move(record));
  }
  if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  return result;
}

PassThroughResult SimMachine::ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                              std::span<std::uint8_t> buffer) {
  const auto fields = DecodeScsiBlock(block);
  return impl_->Pass(h, CommandRecord::Kind::kScsi,
                     fields ? std::optional(Summarize(*fields)) : std::nullopt,
                     fields && IsSendable(*fields, buffer.size()), block, buffer);
}

PassThroughResult SimMachine::AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                             std::span<std::uint8_t> buffer) {
  const auto fields = DecodeAtaBlock(block);
  return impl_->Pass(h, CommandRecord::Kind::kAta,
                     fields ? std::optional(Summarize(*fields)) : std::nullopt,
                     fields && IsSendable(*fields, buffer.size()), block, buffer);
}

PassThroughResult SimMachine::NvmeAdmin(Handle h, const NvmeAdminCommand& command,
                                        NvmeCompletion& completion, std::span<std::uint8_t> data) {
  std::uint32_t delayMs = 0;
  PassThroughResult result;
  {
    std::lock_guard lock(impl_->mutex);
    CommandRecord found;
    ServedDevice* device = impl_->RequestDevice(h, found);
    NvmeCommandRecord record{.drive = found.drive,
                             .opcode = command.opcode,
                             .nsid = command.handleNamespace ? kSimNamespace : command.nsid,
                             .cdw10 = command.cdw[0],
                             .transfer = static_cast<std::uint32_t>(data.size()),
                             .timeoutMs = command.timeoutMs};
    if (device) {
      const auto entry = SubmissionEntry(command, record.nsid);
      Request request;
      request.kind = CommandKind::kNvme;
      request.command = entry;
      request.direction = data.empty() ? Direction::kNone : Direction::kIn;
      request.transfer = record.transfer;
      NvmeCompletion answered;
      result = AnswerNvme(*device, request, answered, data);
      if (result.ok) completion = answered;
      record.status = answered.status;
      delayMs = device->spec.delayMs;
    }
    record.ok = result.ok;
    record.reason = result.reason;
    impl_->nvmeCommands.push_back(record);
  }
  if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  return result;
}

std::optional<PcieLink> SimMachine::ControllerLink(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  if (!d || !d->device) return std::nullopt;
  const auto it = impl_->machine.devices.find(*d->device);
  return it == impl_->machine.devices.end() ? std::nullopt : it->second.pcieLink;
}

std::optional<std::string> SimMachine::PciVendorName(std::uint16_t vendorId) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->machine.pciVendors.find(vendorId);
  if (it == impl_->machine.pciVendors.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SimMachine::DriveDatabaseText() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.driveDatabase;
}

std::optional<std::string> SimMachine::FileSystemName(const std::string& root) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(root);
  return d ? d->fileSystem : std::nullopt;
}

std::optional<std::uint64_t> SimMachine::VolumeTotalBytes(const std::string& root) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(root);
  return d ? d->totalBytes : std::nullopt;
}

std::uint32_t SimMachine::GetDriveType(const std::string& root) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(root);
  return d ? d->driveType : kDriveNoRootDir;
}

std::optional<std::string> SimMachine::DosDeviceName(const std::string& name) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(name);
  return d ? d->dosDevice : std::nullopt;
}

// Device tree.

std::vector<std::string> SimMachine::PresentInterfaces(InterfaceClass cls) {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> paths;
  for (const Interface& itf : impl_->machine.interfaces) {
    if (itf.interfaceClass == cls) paths.push_back(itf.path);
  }
  return paths;
}

std::optional<std::string> SimMachine::InterfaceInstanceId(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  for (const Interface& itf : impl_->machine.interfaces) {
    if (EqualsIgnoringAsciiCase(itf.path, path)) return itf.instanceId;
  }
  return std::nullopt;
}

std::optional<std::string> SimMachine::Property(const std::string& instanceId,
                                                DeviceProperty property) {
  std::lock_guard lock(impl_->mutex);
  const Interface* itf = impl_->InterfaceById(instanceId);
  if (!itf) return std::nullopt;
  switch (property) {
    case DeviceProperty::kClass:
      return itf->className;
    case DeviceProperty::kFriendlyName:
      return itf->friendlyName;
    case DeviceProperty::kDeviceDesc:
      return itf->deviceDesc;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> SimMachine::RemovalPolicy(const std::string& instanceId) {
  std::lock_guard lock(impl_->mutex);
  const Interface* itf = impl_->InterfaceById(instanceId);
  return itf ? itf->removalPolicy : std::nullopt;
}

std::optional<std::string> SimMachine::Parent(const std::string& instanceId) {
  std::lock_guard lock(impl_->mutex);
  for (const Interface& itf : impl_->machine.interfaces) {
    if (itf.parents.empty()) continue;
    if (itf.instanceId && EqualsIgnoringAsciiCase(*itf.instanceId, instanceId))
      return itf.parents[0];
    for (std::size_t k = 0; k + 1 < itf.parents.size(); ++k) {
      if (EqualsIgnoringAsciiCase(itf.parents[k], instanceId)) return itf.parents[k + 1];
    }
  }
  return std::nullopt;
}

EjectOutcome SimMachine::RequestEject(const std::string& instanceId) {
  std::lock_guard lock(impl_->mutex);
  impl_->ejectRequests.push_back(instanceId);
  // The eject request goes to the parent of the disk; the disk's own
  // instance counts as the same device.
  for (Interface& itf : impl_->machine.interfaces) {
    const bool parent = !itf.parents.empty() && EqualsIgnoringAsciiCase(itf.parents[0], instanceId);
    const bool self = itf.instanceId && EqualsIgnoringAsciiCase(*itf.instanceId, instanceId);
    if (!parent && !self) continue;
    if (itf.vetoes > 0) {
      --itf.vetoes;
      return EjectOutcome::kVetoed;
    }
    return EjectOutcome::kEjected;
  }
  return EjectOutcome::kFailed;
}

// USB.

std::optional<std::string> SimMachine::HcdDriverKeyName(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (!open || open->kind != OpenHandle::Kind::kHcd) return std::nullopt;
  return open->hostController->driverKeyName;
}

std::optional<std::string> SimMachine::RootHubName(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (!open || open->kind != OpenHandle::Kind::kHcd || !open->hostController->rootHub) {
    return std::nullopt;
  }
  return open->hostController->rootHub->name;
}

std::optional<std::uint8_t> SimMachine::HubPortCount(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Hub* hub = impl_->HubOf(h);
  if (!hub || !hub->nodeInformation) return std::nullopt;
  return static_cast<std::uint8_t>(hub->ports.size());
}

std::optional<UsbNodeConnection> SimMachine::NodeConnection(Handle h, std::uint32_t port) {
  std::lock_guard lock(impl_->mutex);
  const Port* p = impl_->PortOf(h, port);
  if (!p) return std::nullopt;
  if (p->device && !p->device->connectionInformation) return std::nullopt;
  UsbNodeConnection connection;
  connection.connectionStatus = p->status;
  if (p->status != kPortConnected) return connection;
  connection.deviceIsHub = static_cast<bool>(p->hub);
  if (p->device) {
    connection.deviceDescriptor = DeviceDescriptorBytes(*p->device);
  } else if (p->hub) {
    connection.deviceDescriptor = DefaultHubDescriptor();
  }
  return connection;
}

std::optional<std::string> SimMachine::NodeConnectionName(Handle h, std::uint32_t port) {
  std::lock_guard lock(impl_->mutex);
  const Port* p = impl_->PortOf(h, port);
  if (!p || p->status != kPortConnected || !p->hub) return std::nullopt;
  return p->hub->name;
}

std::optional<std::vector<std::uint8_t>> SimMachine::DescriptorFromNode(Handle h,
                                                                        std::uint32_t port,
                                                                        std::uint16_t wValue,
                                                                        std::uint16_t wIndex,
                                                                        std::uint16_t wLength) {
  (void)wIndex;  // one language: every language ID reads the same strings
  std::lock_guard lock(impl_->mutex);
  const Port* p = impl_->PortOf(h, port);
  if (!p || p->status != kPortConnected || !p->device) return std::nullopt;
  const UsbDevice& device = *p->device;
  const std::uint16_t type = wValue & usb_descriptor::kRequestTypeMask;
  const auto index = static_cast<std::uint8_t>(wValue & usb_descriptor::kRequestIndexMask);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (type == usb_descriptor::kRequestDevice && index == 0) {
    bytes = DeviceDescriptorBytes(device);
  } else if (type == usb_descriptor::kRequestConfiguration && index == 0) {
    bytes = ConfigurationBytes(device);
  } else if (type == usb_descriptor::kRequestString) {
    bytes = StringDescriptorBytes(device, index);
  }
  if (!bytes) return std::nullopt;
  if (bytes->size() > wLength) bytes->resize(wLength);
  return bytes;
}

// System information.

std::optional<OsVersion> SimMachine::VersionExtended() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).extended;
}

std::optional<OsVersion> SimMachine::VersionPlain() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).plain;
}

std::optional<std::string> SimMachine::RegistryString(const std::string& key,
                                                      const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  const auto k = impl_->machine.registry.find(ToAsciiLower(key));
  if (k == impl_->machine.registry.end()) return std::nullopt;
  const auto v = k->second.values.find(ToAsciiLower(value));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.text;
}

std::optional<std::string> SimMachine::NativeOsName() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).native;
}

std::optional<std::tm> SimMachine::LocalTime() {
  std::lock_guard lock(impl_->mutex);
  const Clock& clock = impl_->machine.clock;
  switch (clock.kind) {
    case Clock::Kind::kFail:
      return std::nullopt;
    case Clock::Kind::kFixed:
      return clock.time;
    case Clock::Kind::kReal:
      break;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &now) != 0) return std::nullopt;
#else
  if (!localtime_r(&now, &local)) return std::nullopt;
#endif
  return local;
}

}  // namespace zentrova::platform::sim
