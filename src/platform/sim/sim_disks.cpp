// The simulated machine's disks opened for block reads and writes: a
// physical drive with a `medium` in the machine file.

#include <algorithm>
#include <memory>

#include "platform/physical_drive.h"
#include "platform/sim/sim_machine_impl.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::sim {

namespace {

constexpr std::uint32_t kDeviceTypeDisk = 7;

// The drives of the machine on physical drive n.
std::vector<const Drive*> DrivesOnDisk(const Sections& machine, std::uint32_t n) {
  // Collects every drive whose device number has the disk device type and number n; the pointers
  // point into machine.drives, so they are used only while the mutex is held.
  std::vector<const Drive*> out;
  for (const Drive& d : machine.drives) {
    if (d.deviceNumber && d.deviceNumber->deviceType == kDeviceTypeDisk &&
        d.deviceNumber->deviceNumber == n) {
      out.push_back(&d);
    }
  }
  return out;
}

// A drive counts when its type is kDriveRemovable, or otherwise when its storage descriptor
// reports a USB or card bus; a fixed drive without a descriptor does not count.
bool OnUsbOrCardReader(const Drive& d) {
  if (d.driveType == kDriveRemovable) return true;
  return d.descriptor && IsUsbOrCardBus(d.descriptor->busType);
}

class SimBlockDevice final : public BlockDevice {
 public:
  // The medium is shared with SimMachine::Impl::media, so writes made through one open are seen by
  // later opens and by Medium().
  explicit SimBlockDevice(std::shared_ptr<SimulatedMedium> medium) : medium_(std::move(medium)) {}
  std::uint64_t SizeBytes() const override { return medium_->model().sizeBytes; }
  std::uint32_t BlockBytes() const override { return medium_->model().blockBytes; }
  BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into) override {
    return Done(medium_->Read(offset, into));
  }
  BlockIoResult Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    return Done(medium_->Write(offset, bytes));
  }

 private:
  BlockIoResult Done(bool ok) const {
    // Any false from the medium is reported as outside the disk; on success, the elapsed time is
    // the medium's last measured request.
    if (!ok) return {false, "the request lies outside the disk", std::nullopt};
    return {true, {}, medium_->LastElapsedMicroseconds()};
  }
  std::shared_ptr<SimulatedMedium> medium_;
};

}  // namespace

class SimDisks final : public BlockDevices {
 public:
  explicit SimDisks(SimMachine::Impl& impl) : impl_(impl) {}

  // Parses the path with PhysicalDriveNumber; only a physical drive with a medium is a disk here,
  // and the model and serial come from the first drive on it that has a storage descriptor.
  std::optional<DiskIdentity> Describe(const std::string& path) override {
    std::lock_guard lock(impl_.mutex);
    const auto n = PhysicalDriveNumber(path);
    if (!n) return std::nullopt;
    const auto it = impl_.machine.physicalDrives.find(*n);
    if (it == impl_.machine.physicalDrives.end() || !it->second.medium) return std::nullopt;
    DiskIdentity id;
    id.path = PhysicalDrivePath(*n);
    id.sizeBytes = it->second.medium->sizeBytes;
    for (const Drive* d : DrivesOnDisk(impl_.machine, *n)) {
      if (!d->descriptor) continue;
      id.model = DescriptorModel(*d->descriptor);
      id.serial = DescriptorSerial(*d->descriptor);
      break;
    }
    return id;
  }

  OpenedDisk OpenForWriting(const std::string& path) override {
    OpenedDisk out;
    // Describe takes the mutex itself, so it runs before this method locks; std::mutex is not
    // recursive.
    const auto id = Describe(path);
    if (!id) {
      out.refusal = OpenRefusal::kNoSuchDisk;
      out.message = path + ": no such disk";
      return out;
    }
    out.identity = *id;
    std::lock_guard lock(impl_.mutex);
    // Cannot be empty: Describe above already parsed the same path.
    const std::uint32_t n = *PhysicalDriveNumber(path);
    const auto drives = DrivesOnDisk(impl_.machine, n);
    // A mounted drive (one with a file system) refuses before the removable check, so the message
    // can name its letter.
    for (const Drive* d : drives) {
      if (!d->fileSystem) continue;
      const std::string letter(1, d->letter);
      out.refusal = OpenRefusal::kMounted;
      out.message = letter + ": is mounted (" + *d->fileSystem + "): dismount it first (mountvol " +
                    letter + ": /P, as an administrator)";
      return out;
    }
    // A disk with no drives on it is refused, as is a disk whose drives are all fixed.
    if (drives.empty() || !std::any_of(drives.begin(), drives.end(),
                                       [](const Drive* d) { return OnUsbOrCardReader(*d); })) {
      out.refusal = OpenRefusal::kNotRemovable;
      out.message = id->path + " is not a USB disk or a card: Zentrova writes only to those";
      return out;
    }
    // The first open creates the medium from the model and keeps it in media; later opens reuse
    // it.
    auto& medium = impl_.media[n];
    if (!medium)
      medium = std::make_shared<SimulatedMedium>(*impl_.machine.physicalDrives[n].medium);
    out.device = std::make_unique<SimBlockDevice>(medium);
    return out;
  }

 private:
  SimMachine::Impl& impl_;
};

BlockDevices& SimMachine::Disks() {
  // Created on the first call and owned by Impl for the machine's life.
  if (!impl_->disks) impl_->disks = std::make_unique<SimDisks>(*impl_);
  return *impl_->disks;
}

std::shared_ptr<SimulatedMedium> SimMachine::Medium(std::uint32_t physicalDrive) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->media.find(physicalDrive);
  return it == impl_->media.end() ? nullptr : it->second;
}

}  // namespace zentrova::platform::sim
