// LinuxPlatform: storage queries, volume queries and pass-through.

#include <sys/statvfs.h>

#include <algorithm>
#include <functional>

#include "platform/device_type.h"
#include "platform/linux/ata_translation.h"
#include "platform/linux/backend_state.h"
#include "platform/linux/failure_reasons.h"
#include "platform/linux/file_systems.h"
#include "platform/linux/geometry.h"
#include "platform/linux/linux_platform.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::linux_backend {

namespace {

// DeviceIoControl device types and characteristics.
constexpr std::uint32_t kNoPartitionNumber = 0xFFFFFFFF;
// Bits combined by DeviceCharacteristics: optical media get both bits, and a removable disk gets
// only this one.
constexpr std::uint32_t kRemovableMedia = 0x1;
constexpr std::uint32_t kReadOnlyDevice = 0x2;

// Optical media are treated as removable and read-only, report a CD-ROM device type and have no
// partition number.
bool Optical(const Disk& d) { return d.kind == MediaKind::kCdrom; }

// Sends a translated command. Data-in lands in a scratch buffer and only
// the bytes transferred are copied into the caller's buffer, after the
// request is known to have succeeded: a failed request leaves the buffer
// as it was.
class Exchange {
 public:
  // Only data-in commands get a scratch buffer, sized to the command's transfer length. Other
  // directions send the caller's buffer as it is.
  Exchange(const SgCommand& command, std::span<std::uint8_t> buffer)
      : command_(command), buffer_(buffer) {
    if (command.direction == Direction::kIn) scratch_.resize(command.transferLength);
  }

  SgResult Send(const DeviceNode& node) {
    const bool in = command_.direction == Direction::kIn;
    return SendSgIo(node, command_, in ? std::span<std::uint8_t>(scratch_) : buffer_);
  }

  // Bytes received are the scratch size minus the residual, clamped to the range from 0 to that
  // size, with a negative residual counted as 0. For example, a transfer length of 512 with
  // residual 12 copies 500 bytes, and a residual of 600 copies none. For commands that are not
  // data-in the scratch buffer is empty, so nothing is copied.
  void Deliver(const SgOutcome& outcome) {
    const std::int64_t got = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(scratch_.size()) - std::max(outcome.residual, 0), 0,
        static_cast<std::int64_t>(scratch_.size()));
    std::copy_n(scratch_.begin(), got, buffer_.begin());
  }

 private:
  const SgCommand& command_;
  std::span<std::uint8_t> buffer_;
  std::vector<std::uint8_t> scratch_;
};

PassThroughResult Failed(FailureReason reason) { return PassThroughResult::Failure(reason); }

// Selects the success test: SCSI needs Completed, ATA only AtaReachedDevice.
enum class Protocol { kScsi, kAta };

// Sends a translated command on a handle's node and tells why it failed;
// `writeBack` writes a delivered outcome into the request block.
PassThroughResult SendTranslated(const DeviceNode* node, const SgCommand& command,
                                 std::span<std::uint8_t> buffer, Protocol protocol,
                                 const std::function<void(const SgOutcome&)>& writeBack) {
  // A null node, from an unknown handle or a disk without a node, fails with no reason. An open
  // that failed reports the errno stored in the node.
  if (!node) return PassThroughResult::Failure();
  if (!node->is_open()) return Failed(ReasonOfErrno(node->error()));
  Exchange exchange(command, buffer);
  const SgResult sent = exchange.Send(*node);
  // No outcome means the SG_IO request itself failed, and the errno it returned becomes the
  // reason.
  if (!sent.outcome) return Failed(ReasonOfErrno(sent.error));
  const SgOutcome& outcome = *sent.outcome;
  if (protocol == Protocol::kScsi && !Completed(outcome)) {
    return Failed(ReasonOfIncomplete(outcome));
  }
  if (protocol == Protocol::kAta && !AtaReachedDevice(outcome)) {
    return Failed(ReasonOfAtaRefusal(outcome));
  }
  // Data and the request block are written only here, after the protocol's test has passed.
  exchange.Deliver(outcome);
  writeBack(outcome);
  return PassThroughResult::Success();
}

}  // namespace

// Works for volume handles too, describing the disk that holds the volume.
std::optional<std::vector<std::uint8_t>> LinuxPlatform::StorageDescriptor(Handle h) {
  const Disk* d = impl_->DiskOf(h);
  if (!d) return std::nullopt;
  const StorageDescriptorFields fields{
      .busType = d->busType, .vendor = d->vendor, .product = d->model, .revision = d->revision};
  const StorageMedium medium{.peripheralType = Optical(*d) ? storage_descriptor::kPeripheralOptical
                                                           : storage_descriptor::kPeripheralDisk,
                             .removable = d->removable};
  return BuildStorageDescriptor(fields, medium);
}

// The partition number stays 0 for a disk handle, is the partition's number for a partitioned
// volume, 0 for a volume that spans the whole disk, and kNoPartitionNumber for optical media. The
// target lookup cannot fail here because DiskOf has already found the handle.
std::optional<DeviceNumber> LinuxPlatform::GetDeviceNumber(Handle h) {
  const Disk* d = impl_->DiskOf(h);
  if (!d) return std::nullopt;
  const auto number = impl_->numbering.NumberOf(*d);
  if (!number) return std::nullopt;
  DeviceNumber n{Optical(*d) ? device_type::kCdrom : device_type::kDisk, *number, 0};
  const HandleTarget* t = impl_->Target(h);
  if (Optical(*d)) {
    n.partitionNumber = kNoPartitionNumber;
  } else if (t->kind == HandleTarget::Kind::kVolume) {
    const Volume* v = impl_->VolumeAt(t->syspath);
    n.partitionNumber = v && v->partition ? v->partition->number : 0;
  }
  return n;
}

// For example, a removable disk gives 0x1, optical media 0x3 and a fixed disk 0.
std::optional<std::uint32_t> LinuxPlatform::DeviceCharacteristics(Handle h) {
  const Disk* d = impl_->DiskOf(h);
  if (!d) return std::nullopt;
  std::uint32_t c = d->removable || Optical(*d) ? kRemovableMedia : 0;
  if (Optical(*d)) c |= kReadOnlyDevice;
  return c;
}

std::optional<DiskGeometry> LinuxPlatform::DriveGeometry(Handle h) {
  const Disk* d = impl_->DiskOf(h);
  if (!d) return std::nullopt;
  return ConventionalGeometry(d->sizeBytes, d->logicalBlockSize, d->removable, Optical(*d));
}

// The size sysfs gives the whole disk (its `size` in 512-byte units), as
// lsblk --bytes shows it.
std::optional<std::uint64_t> LinuxPlatform::DiskLengthBytes(Handle h) {
  // Only disk handles answer. A zero size, such as a reader with no medium, gives nullopt.
  const HandleTarget* t = impl_->Target(h);
  if (!t || t->kind != HandleTarget::Kind::kDisk) return std::nullopt;
  const Disk* d = impl_->DiskOf(h);
  if (!d || d->sizeBytes == 0) return std::nullopt;
  return d->sizeBytes;
}

// Only volume handles answer. A volume without a partition reports offset 0, the whole disk's
// size, number 0 and type 0. For a partition, the table on the disk node is read first, then the
// udev entry properties, and otherwise an empty entry is used.
std::optional<PartitionInformation> LinuxPlatform::PartitionInfo(Handle h) {
  const HandleTarget* t = impl_->Target(h);
  if (!t || t->kind != HandleTarget::Kind::kVolume) return std::nullopt;
  const Volume* v = impl_->VolumeAt(t->syspath);
  if (!v) return std::nullopt;
  const Disk& d = impl_->disks[v->disk];
  if (d.sizeBytes == 0) return std::nullopt;
  if (!v->partition) {
    return MakePartitionInformation(0, d.sizeBytes, d.logicalBlockSize, 0, 0, false);
  }
  const Partition& p = *v->partition;
  auto entry = ProbePartitionEntry(impl_->Path(d.device.devnode), p.number);
  if (!entry) {
    entry = EntryFromUdev(impl_->view->Property(p.device, "ID_PART_ENTRY_SCHEME"),
                          impl_->view->Property(p.device, "ID_PART_ENTRY_TYPE"),
                          impl_->view->Property(p.device, "ID_PART_ENTRY_FLAGS"));
  }
  const PartitionEntry e = entry.value_or(PartitionEntry{});
  // Start and length are counted in sysfs sectors and scaled by kSysfsSectorBytes, not by the
  // disk's logical block size.
  return MakePartitionInformation(p.startSector * kSysfsSectorBytes,
                                  p.sectorCount * kSysfsSectorBytes, d.logicalBlockSize, p.number,
                                  e.type, e.bootable);
}

// A block that does not decode fails with no reason. The write-back lambda captures by reference,
// which holds because SendTranslated calls it before returning.
PassThroughResult LinuxPlatform::ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                                 std::span<std::uint8_t> buffer) {
  const auto command = DecodeScsiBlock(block, buffer.size());
  if (!command) return PassThroughResult::Failure();
  return SendTranslated(impl_->PassThroughNode(h), *command, buffer, Protocol::kScsi,
                        [&](const SgOutcome& outcome) { WriteBackScsi(block, *command, outcome); });
}

PassThroughResult LinuxPlatform::AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                                std::span<std::uint8_t> buffer) {
  const auto command = DecodeAtaBlock(block, buffer.size());
  if (!command) return PassThroughResult::Failure();
  return SendTranslated(impl_->PassThroughNode(h), *command, buffer, Protocol::kAta,
                        [&](const SgOutcome& outcome) { WriteBackAta(block, outcome); });
}

// The name is taken from the first source that has one: udev's type and version, then the
// signature on the volume's node, then the mounted file system's type without a version. The
// volume's size is passed along for the display name as well.
std::optional<std::string> LinuxPlatform::FileSystemName(const std::string& root) {
  const Volume* v = impl_->VolumeOfRoot(root);
  if (!v) return std::nullopt;
  const Disk& d = impl_->disks[v->disk];
  if (d.sizeBytes == 0) return std::nullopt;
  std::optional<FileSystemId> id;
  if (auto type = impl_->view->Property(v->device, "ID_FS_TYPE")) {
    id = FileSystemId{*type, impl_->view->Property(v->device, "ID_FS_VERSION").value_or("")};
  }
  if (!id && !v->device.devnode.empty()) id = ProbeFileSystem(impl_->Path(v->device.devnode));
  if (!id && v->mount) id = FileSystemId{v->mount->fsType, ""};
  if (!id) return std::nullopt;
  return FileSystemDisplayName(*id, v->SizeBytes(d));
}

// Only a mounted volume on the running system is asked through statvfs. For example, 1,000,000
// blocks of 4096 bytes give 4,096,000,000. Otherwise the listed partition or disk size is used,
// and 0 gives nullopt.
std::optional<std::uint64_t> LinuxPlatform::VolumeTotalBytes(const std::string& root) {
  const Volume* v = impl_->VolumeOfRoot(root);
  if (!v) return std::nullopt;
  // A captured tree has no live file systems: its sizes stand.
  struct statvfs fs {};
  if (v->mount && impl_->Live() && ::statvfs(v->mount->mountPoint.c_str(), &fs) == 0) {
    return static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
  }
  const std::uint64_t size = v->SizeBytes(impl_->disks[v->disk]);
  if (size == 0) return std::nullopt;
  return size;
}

// Lists first if nothing is listed yet, and unknown roots give kDriveNoRootDir.
std::uint32_t LinuxPlatform::GetDriveType(const std::string& root) {
  impl_->RefreshIfEmpty();
  const Volume* v = impl_->VolumeOfRoot(root);
  if (!v) return kDriveNoRootDir;
  const Disk& d = impl_->disks[v->disk];
  if (Optical(d)) return kDriveCdrom;
  return d.removable ? kDriveRemovable : kDriveFixed;
}

// Optical media are named by their disk number, defaulting to 0. Other volumes are named by their
// letter slot plus one, so slot 0 gives "\Device\HarddiskVolume1", and a volume with no slot also
// gets 1.
std::optional<std::string> LinuxPlatform::DosDeviceName(const std::string& name) {
  impl_->RefreshIfEmpty();
  const Volume* v = impl_->VolumeOfRoot(name);
  if (!v) return std::nullopt;
  const Disk& d = impl_->disks[v->disk];
  if (Optical(d)) {
    const auto n = impl_->numbering.NumberOf(d);
    return "\\Device\\CdRom" + std::to_string(n.value_or(0));
  }
  const auto slot = impl_->numbering.letters.SlotOf(v->device.syspath);
  return "\\Device\\HarddiskVolume" + std::to_string(slot.value_or(0) + 1);
}

}  // namespace zentrova::platform::linux_backend
