// LinuxPlatform: the state, the listing of volumes and the handles.

#include "platform/linux/linux_platform.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/linux/backend_state.h"
#include "platform/linux/file_systems.h"
#include "platform/linux/privileges.h"
#include "platform/linux/usb_topology.h"

namespace zentrova::platform::linux_backend {

namespace {

// Prefix every drive name passed to Open must carry, as in "\\.\E:" or "\\.\PHYSICALDRIVE1";
// interface paths use kInterfacePrefix instead.
constexpr std::string_view kDrivePrefix = "\\\\.\\";
constexpr std::string_view kPhysicalDrive = "PHYSICALDRIVE";
// A name of the form "HCD<n>" opens the root hub at index n of RootHubs, so "HCD0" is the first
// one listed.
constexpr std::string_view kHostController = "HCD";
// A path with this prefix is matched exactly, character for character, against the interface paths
// of the instance tree.
constexpr std::string_view kInterfacePrefix = "\\\\?\\";

// Reads the whole file as bytes. A missing or unreadable file gives an empty string, which
// ParseMountInfo turns into an empty mount list.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Accepts only 1 to 9 decimal digits, so the largest value, 999,999,999, cannot overflow 32 bits.
// "12" gives 1*10+2 = 12, "007" gives 7, and "", "1a" or a ten-digit string give nullopt.
std::optional<std::uint32_t> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

// A fixed disk without partitions carries a file system when udev or the
// signature on the disk says so.
class ProbingCheck final : public FileSystemCheck {
 public:
  // Holds references to the view and to the root string, so a check must not outlive them; Refresh
  // keeps it on its stack only while ListVolumes runs.
  ProbingCheck(DeviceView& view, const std::string& root) : view_(view), root_(root) {}
  bool Carries(const Disk& disk) override {
    // The udev property is tried first. Reading the signature from the device node under the root
    // prefix happens only when udev names no file system and the disk has a node.
    if (view_.Property(disk.device, "ID_FS_TYPE")) return true;
    return !disk.device.devnode.empty() && ProbeFileSystem(root_ + disk.device.devnode).has_value();
  }

 private:
  DeviceView& view_;
  const std::string& root_;
};

}  // namespace

// The initializers for view and pciNames read root, so root must be declared before them in Impl.
// Whether raw I/O is available is decided once here, and CanSendVendorCommands reports that value
// for the platform's lifetime.
LinuxPlatform::Impl::Impl(std::string rootPrefix)
    : root(std::move(rootPrefix)),
      view(MakeTreeView(root)),
      pciNames(root + kPciIdsPath),
      rawIo(HasRawIo()) {}

// The order matters: volumes are built from disks and mounts, and the numbering from disks and
// volumes. The mount table is read through Path, the same call used for device nodes below.
void LinuxPlatform::Impl::Refresh() {
  const HeldView held(*view);
  disks = ReadDisks(*view);
  mounts = ParseMountInfo(ReadText(Path("/proc/self/mountinfo")));
  ProbingCheck check(*view, root);
  volumes = ListVolumes(disks, mounts, check);
  numbering.Update(disks, volumes);
  // The cached instance tree was built from the old disk list, so it is dropped and Instances
  // rebuilds it on its next call.
  instances.reset();
  listed = true;
}

// Lists once, lazily. Later calls keep that listing until Refresh runs again, for example from
// LogicalDriveStrings.
void LinuxPlatform::Impl::RefreshIfEmpty() {
  if (!listed) Refresh();
}

// Builds the instance tree on first use and caches it until the next Refresh.
const InstanceTree& LinuxPlatform::Impl::Instances() {
  RefreshIfEmpty();
  if (!instances) {
    const HeldView held(*view);
    instances = BuildInstanceTree(*view, disks);
  }
  return *instances;
}

// Linear search by syspath. The returned pointer points into volumes, which the next Refresh
// replaces, so it must not be kept across a listing.
const Volume* LinuxPlatform::Impl::VolumeAt(const std::string& syspath) const {
  for (const Volume& v : volumes) {
    if (v.device.syspath == syspath) return &v;
  }
  return nullptr;
}

// Maps letter to slot, slot to syspath, and syspath to volume. Null when the letter is not a valid
// slot, the slot is empty, or the volume is no longer listed.
const Volume* LinuxPlatform::Impl::VolumeOfLetter(char letter) const {
  const auto slot = SlotOfLetter(letter);
  if (!slot) return nullptr;
  const auto key = numbering.letters.KeyAt(*slot);
  return key ? VolumeAt(*key) : nullptr;
}

// Accepts only "E:" or "E:\". For example, "E:\" has size 3 with ':' and '\' in place, so it
// resolves through VolumeOfLetter('E'); "E", "E:x" and "E:\x" all give null.
const Volume* LinuxPlatform::Impl::VolumeOfRoot(const std::string& rootPath) const {
  if (rootPath.size() < 2 || rootPath[1] != ':') return nullptr;
  if (rootPath.size() > 3 || (rootPath.size() == 3 && rootPath[2] != '\\')) return nullptr;
  return VolumeOfLetter(rootPath[0]);
}

std::optional<char> LinuxPlatform::Impl::LetterOf(const Volume& volume) const {
  const auto slot = numbering.letters.SlotOf(volume.device.syspath);
  if (!slot) return std::nullopt;
  return LetterOfSlot(*slot);
}

const Disk* LinuxPlatform::Impl::DiskAt(const std::string& syspath) const {
  for (const Disk& d : disks) {
    if (d.device.syspath == syspath) return &d;
  }
  return nullptr;
}

// Null for a handle that was never added or is already closed.
HandleTarget* LinuxPlatform::Impl::Target(Handle handle) {
  const auto it = handles.find(handle);
  return it == handles.end() ? nullptr : &it->second;
}

// A disk handle names its disk directly, and a volume handle reaches its disk through the volume's
// disk index. Every other kind of handle, and a syspath no longer listed, gives null.
const Disk* LinuxPlatform::Impl::DiskOf(Handle handle) const {
  const auto it = handles.find(handle);
  if (it == handles.end()) return nullptr;
  const HandleTarget& t = it->second;
  if (t.kind == HandleTarget::Kind::kDisk) return DiskAt(t.syspath);
  if (t.kind != HandleTarget::Kind::kVolume) return nullptr;
  const Volume* v = VolumeAt(t.syspath);
  return v ? &disks[v->disk] : nullptr;
}

// Handles come from a counter, so opening the same path twice yields two distinct handles, each
// with its own target state.
Handle LinuxPlatform::Impl::Add(HandleTarget target) {
  const Handle h = nextHandle++;
  handles.emplace(h, std::move(target));
  return h;
}

// Only hub handles qualify. The USB device is re-read from the view on each call rather than
// cached.
std::optional<UsbDeviceInfo> LinuxPlatform::Impl::HubOf(Handle handle) {
  const HandleTarget* t = Target(handle);
  if (!t || t->kind != HandleTarget::Kind::kHub) return std::nullopt;
  const auto device = view->FromSyspath(t->syspath);
  if (!device) return std::nullopt;
  return ReadUsbDevice(*view, *device);
}

// A volume handle reaches the whole disk's node through DiskOf. The node is opened once per
// handle; nodeTried is set before the open, so a failed open is not retried and its recorded error
// is what later pass-throughs report.
const DeviceNode* LinuxPlatform::Impl::PassThroughNode(Handle handle) {
  HandleTarget* t = Target(handle);
  const Disk* disk = DiskOf(handle);
  if (!t || !disk || disk->device.devnode.empty()) return nullptr;
  if (!t->nodeTried) {
    t->nodeTried = true;
    t->node = DeviceNode(Path(disk->device.devnode));
  }
  return &t->node;
}

LinuxPlatform::LinuxPlatform(std::string root) : impl_(std::make_unique<Impl>(std::move(root))) {}

LinuxPlatform::~LinuxPlatform() = default;

// An unset variable gives an empty root, which the constructor takes to mean the running system.
std::string LinuxPlatform::RootFromEnvironment() {
  const char* root = std::getenv(kSysrootVariable);
  return root ? std::string(root) : std::string();
}

bool LinuxPlatform::CanSendVendorCommands() const { return impl_->rawIo; }

// Always lists anew, unlike the other queries, which reuse an existing listing. Letters come out
// in slot order, for instance "D:\" before "E:\".
std::vector<std::string> LinuxPlatform::LogicalDriveStrings() {
  impl_->Refresh();
  std::vector<std::string> out;
  for (std::size_t slot = 0; slot < kLetterCount; ++slot) {
    if (impl_->numbering.letters.KeyAt(slot))
      out.push_back(std::string(1, LetterOfSlot(slot)) + ":\\");
  }
  return out;
}

// Keys whose volume has disappeared are skipped. Each remaining key came from the letter
// numbering, so LetterOf finds a slot for it.
std::vector<DriveMapEntry> LinuxPlatform::DriveMap() {
  impl_->RefreshIfEmpty();
  std::vector<DriveMapEntry> out;
  for (const std::string& key : impl_->numbering.letters.KeysBySlot()) {
    const Volume* v = impl_->VolumeAt(key);
    if (!v) continue;
    out.push_back({*impl_->LetterOf(*v), v->device.devnode, v->mount ? v->mount->mountPoint : "",
                   impl_->disks[v->disk].device.devnode});
  }
  return out;
}

// Checks are made in this order: interface paths, then after "\\.\" a drive letter,
// PHYSICALDRIVE<n>, HCD<n>, and finally a hub name. Targets are stored by syspath, not pointer, so
// a handle survives a later Refresh as long as its device is still listed.
Handle LinuxPlatform::Open(const std::string& path, Access access) {
  (void)access;  // SG_IO and the queries need no more than a read-only open
  impl_->RefreshIfEmpty();
  using Kind = HandleTarget::Kind;
  if (path.starts_with(kInterfacePrefix)) {
    for (const DiskInterface& i : impl_->Instances().interfaces) {
      if (i.path == path) return impl_->Add({Kind::kDisk, i.diskSyspath});
    }
    return kInvalidHandle;
  }
  if (!path.starts_with(kDrivePrefix)) return kInvalidHandle;
  const std::string name = path.substr(kDrivePrefix.size());
  // "\\.\E:" leaves the name "E:", which opens the volume currently holding letter E.
  if (name.size() == 2 && name[1] == ':') {
    const Volume* v = impl_->VolumeOfLetter(name[0]);
    return v ? impl_->Add({Kind::kVolume, v->device.syspath}) : kInvalidHandle;
  }
  // "\\.\PHYSICALDRIVE2" parses n = 2 and opens the disk the numbering puts at number 2. Trailing
  // non-digits, or an empty number, fail.
  if (name.starts_with(kPhysicalDrive)) {
    const auto n = Decimal(std::string_view(name).substr(kPhysicalDrive.size()));
    if (!n) return kInvalidHandle;
    const auto key = impl_->numbering.disks.KeyAt(*n);
    return key ? impl_->Add({Kind::kDisk, *key}) : kInvalidHandle;
  }
  const HeldView held(*impl_->view);
  if (name.starts_with(kHostController)) {
    const auto n = Decimal(std::string_view(name).substr(kHostController.size()));
    const auto hubs = RootHubs(*impl_->view);
    // The index is checked against the number of root hubs, so "HCD3" with three hubs fails.
    if (!n || *n >= hubs.size()) return kInvalidHandle;
    return impl_->Add({Kind::kHostController, hubs[*n].device.syspath});
  }
  if (auto hub = HubByName(*impl_->view, name))
    return impl_->Add({Kind::kHub, hub->device.syspath});
  return kInvalidHandle;
}

// Closing an unknown or already closed handle does nothing.
void LinuxPlatform::Close(Handle handle) { impl_->handles.erase(handle); }

}  // namespace zentrova::platform::linux_backend
