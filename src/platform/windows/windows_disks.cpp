// The Windows backend's whole disks for block reads and writes.

#include "platform/windows/windows_disks.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/device_type.h"
#include "platform/physical_drive.h"
#include "platform/storage_descriptor.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

// The most one ReadFile or WriteFile moves.
constexpr std::size_t kMaxTransfer = 1 << 20;

// For example, code 5 gives "Windows error 5".
std::string ErrorText(std::uint32_t error) { return "Windows error " + std::to_string(error); }

// A drive letter on the disk.
struct Volume {
  char letter = 0;
  // Empty when the root reports no file system name; OpenForWriting refuses only letters that have
  // one.
  std::optional<std::string> fileSystem;  // mounted: its file system
  // GetDriveType's result for the root; OnUsbOrCardReader treats kDriveRemovable as removable
  // media.
  std::uint32_t driveType = 0;
  // Read from the volume's own handle; used when the disk gives no descriptor of its own.
  std::optional<StorageDescriptorFields> descriptor;
};

// What the opener learns of a disk: the disk itself and its letters.
struct DiskFacts {
  DiskIdentity identity;
  std::optional<StorageDescriptorFields> descriptor;  // the disk's own
  // Holds only the letters whose device number matches this disk.
  std::vector<Volume> volumes;
};

// No descriptor bytes gives nullopt; otherwise the result is whatever ParseStorageDescriptor makes
// of them.
std::optional<StorageDescriptorFields> DescriptorOf(Platform& platform, Handle h) {
  const auto bytes = platform.StorageDescriptor(h);
  if (!bytes) return std::nullopt;
  return ParseStorageDescriptor(*bytes);
}

// Each root's first character is opened as a volume device: "C:\" becomes "\\.\C:". Roots that are
// empty or fail to open are skipped. The descriptor is read while the handle is still open, and
// the handle is closed before a non-matching letter is skipped, so no handle leaks. The file
// system name and drive type are then asked by root string.
std::vector<Volume> VolumesOn(Platform& platform, std::uint32_t disk) {
  std::vector<Volume> out;
  for (const std::string& root : platform.LogicalDriveStrings()) {
    if (root.empty()) continue;
    const Handle h = platform.Open(std::string("\\\\.\\") + root[0] + ":", Access::kQuery);
    if (h == kInvalidHandle) continue;
    const auto number = platform.GetDeviceNumber(h);
    const bool onDisk =
        number && number->deviceType == device_type::kDisk && number->deviceNumber == disk;
    Volume volume;
    volume.letter = root[0];
    if (onDisk) volume.descriptor = DescriptorOf(platform, h);
    platform.Close(h);
    if (!onDisk) continue;
    volume.fileSystem = platform.FileSystemName(root);
    volume.driveType = platform.GetDriveType(root);
    out.push_back(std::move(volume));
  }
  return out;
}

// The disk is reached through its canonical PhysicalDrivePath, so identity.path is normalized
// whatever spelling the caller used. A disk without a length gives no facts, and its handle is
// closed before that return.
std::optional<DiskFacts> FactsOf(Platform& platform, const std::string& path) {
  const auto n = PhysicalDriveNumber(path);
  if (!n) return std::nullopt;
  DiskFacts facts;
  facts.identity.path = PhysicalDrivePath(*n);
  const Handle h = platform.Open(facts.identity.path, Access::kQuery);
  if (h == kInvalidHandle) return std::nullopt;
  const auto size = platform.DiskLengthBytes(h);
  facts.descriptor = DescriptorOf(platform, h);
  platform.Close(h);
  if (!size) return std::nullopt;
  facts.identity.sizeBytes = *size;
  facts.volumes = VolumesOn(platform, *n);
  // The disk's own descriptor; a system that gives none on the disk gives
  // it on its volumes.
  auto named = facts.descriptor;
  // The first volume that has a descriptor supplies model and serial only when the disk itself
  // gave none.
  for (const Volume& v : facts.volumes) {
    if (!named) named = v.descriptor;
  }
  if (named) {
    facts.identity.model = DescriptorModel(*named);
    facts.identity.serial = DescriptorSerial(*named);
  }
  return facts;
}

// True when the disk's bus is USB or a card bus, or when any of its volumes is a removable drive
// or sits on such a bus.
bool OnUsbOrCardReader(const DiskFacts& facts) {
  if (facts.descriptor && IsUsbOrCardBus(facts.descriptor->busType)) return true;
  return std::any_of(facts.volumes.begin(), facts.volumes.end(), [](const Volume& v) {
    return v.driveType == kDriveRemovable ||
           (v.descriptor && IsUsbOrCardBus(v.descriptor->busType));
  });
}

// Bytes at an address that is a multiple of the disk's block size, as an
// unbuffered handle needs them.
class AlignedBuffer {
 public:
  // Uses the aligned form of operator new[], so the alignment, which is the block size, must be a
  // power of two.
  AlignedBuffer(std::size_t size, std::size_t alignment)
      : alignment_(std::align_val_t{alignment}),
        bytes_(static_cast<std::uint8_t*>(::operator new[](size, alignment_))),
        size_(size) {}
  // Freed with the matching aligned delete and the same alignment it was allocated with.
  ~AlignedBuffer() { ::operator delete[](bytes_, alignment_); }
  // Copying is deleted so the pointer is freed only once.
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;

  // Returns at most the whole buffer: with 1 MiB of room and n of 3 MiB the span is 1 MiB.
  std::span<std::uint8_t> First(std::size_t n) { return {bytes_, std::min(n, size_)}; }

 private:
  std::align_val_t alignment_;
  std::uint8_t* bytes_;
  std::size_t size_;
};

// Owns the handle passed in and closes it when destroyed; every transfer passes through a single
// aligned buffer.
class WindowsBlockDevice final : public BlockDevice {
 public:
  WindowsBlockDevice(Win32Api& api, WinHandle handle, std::uint64_t size, std::uint32_t block)
      : api_(api),
        handle_(handle),
        size_(size),
        block_(block),
        chunk_(std::max<std::size_t>(block, kMaxTransfer / block * block)),
        buffer_(chunk_, block) {}
  ~WindowsBlockDevice() override { api_.CloseHandle(handle_); }
  WindowsBlockDevice(const WindowsBlockDevice&) = delete;
  WindowsBlockDevice& operator=(const WindowsBlockDevice&) = delete;

  std::uint64_t SizeBytes() const override { return size_; }
  std::uint32_t BlockBytes() const override { return block_; }

  // Reads in buffer-sized pieces at absolute offsets, copying each piece out of the aligned
  // buffer. For example, 2.5 MiB with a 1 MiB buffer goes as 1, 1 and 0.5 MiB. A short piece fails
  // with that piece's offset.
  BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into) override {
    for (std::size_t done = 0; done < into.size();) {
      const auto piece = buffer_.First(into.size() - done);
      std::uint32_t read = 0;
      if (!api_.ReadFileAt(handle_, offset + done, piece, &read)) return Failed("reading");
      if (read != piece.size()) return Short("read", offset + done);
      std::copy(piece.begin(), piece.end(), into.begin() + static_cast<std::ptrdiff_t>(done));
      done += piece.size();
    }
    // Success carries an empty message and no failure reason.
    return {true, {}, std::nullopt};
  }

  // Each piece is copied into the aligned buffer before it is written, because the caller's bytes
  // need not be aligned.
  BlockIoResult Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    for (std::size_t done = 0; done < bytes.size();) {
      const auto piece = buffer_.First(bytes.size() - done);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), piece.size(), piece.begin());
      std::uint32_t written = 0;
      if (!api_.WriteFileAt(handle_, offset + done, piece, &written)) return Failed("writing");
      if (written != piece.size()) return Short("written", offset + done);
      done += piece.size();
    }
    return {true, {}, std::nullopt};
  }

 private:
  // Reads GetLastError at once, directly after the failing ReadFileAt or WriteFileAt, before any
  // other API call can overwrite it.
  BlockIoResult Failed(const std::string& what) {
    return {false, what + " failed: " + ErrorText(api_.GetLastError()), std::nullopt};
  }
  static BlockIoResult Short(const std::string& what, std::uint64_t at) {
    return {false, "fewer bytes " + what + " than asked at offset " + std::to_string(at),
            std::nullopt};
  }

  Win32Api& api_;
  WinHandle handle_;
  std::uint64_t size_;
  std::uint32_t block_;
  // Declared before buffer_, so it is already set when the buffer's initializer uses it.
  std::size_t chunk_;
  AlignedBuffer buffer_;
};

// Keeps whatever `out` already holds, such as the identity, and adds the refusal and its message.
OpenedDisk Refused(OpenedDisk out, OpenRefusal why, std::string message) {
  out.refusal = why;
  out.message = std::move(message);
  return out;
}

}  // namespace

std::optional<DiskIdentity> WindowsDisks::Describe(const std::string& path) {
  auto facts = FactsOf(platform_, path);
  if (!facts) return std::nullopt;
  return std::move(facts->identity);
}

// Checks run in order: no such disk, a mounted volume, not on USB or a card, refused to open, then
// no sector size. The first that applies is returned.
OpenedDisk WindowsDisks::OpenForWriting(const std::string& path) {
  OpenedDisk out;
  const auto facts = FactsOf(platform_, path);
  if (!facts) return Refused(std::move(out), OpenRefusal::kNoSuchDisk, path + ": no such disk");
  out.identity = facts->identity;
  const std::string& disk = facts->identity.path;
  for (const Volume& v : facts->volumes) {
    // A letter without a file system does not block writing.
    if (!v.fileSystem) continue;
    const std::string letter(1, v.letter);
    // The refusal names the first mounted letter only.
    return Refused(std::move(out), OpenRefusal::kMounted,
                   letter + ": is mounted (" + *v.fileSystem + "): dismount it first (mountvol " +
                       letter + ": /P, as an administrator)");
  }
  if (!OnUsbOrCardReader(*facts)) {
    return Refused(std::move(out), OpenRefusal::kNotRemovable,
                   disk + " is not a USB disk or a card: Zentrova writes only to those");
  }
  // The disk is opened shared for reading and writing, unbuffered and write-through, so reads and
  // writes bypass the system cache.
  const WinHandle h =
      api_.CreateFileA(disk, kGenericRead | kGenericWrite, kFileShareRead | kFileShareWrite,
                       kOpenExisting, kFileFlagNoBuffering | kFileFlagWriteThrough);
  if (h == kInvalidWinHandle) {
    const std::uint32_t error = api_.GetLastError();
    if (error == error::kAccessDenied) {
      return Refused(std::move(out), OpenRefusal::kNoPermission,
                     disk + ": Windows refused to open it for writing: run it as an administrator");
    }
    return Refused(std::move(out), OpenRefusal::kOther,
                   disk + ": cannot be opened for writing (" + ErrorText(error) + ")");
  }
  // The same handle is passed to the platform layer as a Handle for the geometry query.
  const auto geometry = platform_.DriveGeometry(static_cast<Handle>(h));
  // A zero sector size is rejected here because the device divides the transfer limit by it.
  if (!geometry || geometry->bytesPerSector == 0) {
    // No device has taken ownership of the handle yet, so it is closed here.
    api_.CloseHandle(h);
    return Refused(std::move(out), OpenRefusal::kOther, disk + ": Windows gave no sector size");
  }
  // The device takes ownership of `h`. Its size comes from the disk length, not from the geometry.
  out.device = std::make_unique<WindowsBlockDevice>(api_, h, facts->identity.sizeBytes,
                                                    geometry->bytesPerSector);
  return out;
}

}  // namespace zentrova::platform::windows
