/*
 * Identifies a block device node through sysfs and opens it for raw writing only after a chain of
 * checks. Describe and OpenForWriting both resolve the node to its whole-disk sysfs folder through
 * its major:minor number. OpenForWriting refuses when any node of the disk is mounted or held,
 * when the disk is not on USB or a card, or when the exclusive open fails, each with a refusal
 * code and message. On success it returns a DirectDisk, which reads and writes with O_DIRECT
 * through an aligned bounce buffer and syncs and closes the descriptor when destroyed.
 */
#include "platform/linux/linux_disks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zentrova::platform::linux_backend {

namespace fs = std::filesystem;

namespace {

// sysfs "size" counts 512-byte sectors whatever the disk's logical block size.
constexpr std::uint64_t kSysfsSectorBytes = 512;
// O_DIRECT buffers are allocated at this alignment, with sizes rounded up to a multiple of it.
constexpr std::size_t kBounceAlignment = 4096;
// How many folders above the disk's device folder are searched for a "serial" file.
constexpr int kSerialSearchDepth = 8;

// First line with trailing spaces or newlines and leading spaces cut; a missing file gives "".
std::string ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
  while (!line.empty() && line.front() == ' ') line.erase(line.begin());
  return line;
}

// Text that is not a number reads as 0.
std::uint64_t ReadNumber(const fs::path& file) {
  return std::strtoull(ReadLine(file).c_str(), nullptr, 10);
}

// The sysfs folder of the whole disk a node belongs to.
std::optional<fs::path> DiskFolder(const std::string& sysRoot, const std::string& node) {
  struct stat st {};
  // Only block device nodes qualify; the sysfs dev/block/MAJ:MIN link then resolves to the
  // device's folder.
  if (stat(node.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return std::nullopt;
  const fs::path link =
      fs::path(sysRoot) / "dev" / "block" /
      (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
  std::error_code ec;
  fs::path folder = fs::canonical(link, ec);
  if (ec) return std::nullopt;
  // A partition folder holds a "partition" file; its parent is the whole disk, so .../sdb/sdb1
  // gives .../sdb.
  if (fs::exists(folder / "partition")) folder = folder.parent_path();
  return folder;
}

// The serial number of the USB device (or card) above the disk.
std::string SerialAbove(const fs::path& disk) {
  std::error_code ec;
  fs::path at = fs::canonical(disk / "device", ec);
  // Climbs from the disk's device folder and returns the first "serial" found; an error or nothing
  // within the depth gives "".
  for (int i = 0; !ec && i < kSerialSearchDepth && at.has_parent_path(); ++i) {
    if (fs::exists(at / "serial")) return ReadLine(at / "serial");
    at = at.parent_path();
  }
  return {};
}

// "maj:min" of the disk and of each of its partitions.
std::vector<std::pair<std::string, std::string>> Nodes(const fs::path& disk) {
  // The whole disk comes first, then each subfolder marked as a partition.
  std::vector<std::pair<std::string, std::string>> out{{ReadLine(disk / "dev"), disk.filename()}};
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(disk, ec)) {
    if (fs::exists(entry.path() / "partition")) {
      out.emplace_back(ReadLine(entry.path() / "dev"), entry.path().filename());
    }
  }
  return out;
}

// The first mount of any of the nodes: "/dev/sdb1 is mounted on /media/x".
std::optional<std::string> Mounted(const std::string& mountInfo,
                                   const std::vector<std::pair<std::string, std::string>>& nodes) {
  std::ifstream in(mountInfo);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    // mountinfo fields in order: mount ID, parent ID, major:minor, root and mount point; the third
    // is compared with each node's "maj:min".
    fields >> id >> parent >> device >> root >> mountPoint;
    for (const auto& [number, name] : nodes) {
      if (device == number) return "/dev/" + name + " is mounted on " + mountPoint;
    }
  }
  return std::nullopt;
}

// A holder (device mapper, RAID, LVM) of the disk or a partition.
std::optional<std::string> Held(const fs::path& disk,
                                const std::vector<std::pair<std::string, std::string>>& nodes) {
  for (const auto& [number, name] : nodes) {
    // The whole disk's folder is the disk itself; a partition's folder is a subfolder of it.
    const fs::path folder = name == disk.filename() ? disk : disk / name;
    std::error_code ec;
    // The first entry of any "holders" folder is enough; a missing or empty folder moves on to the
    // next node.
    for (const auto& holder : fs::directory_iterator(folder / "holders", ec)) {
      return "/dev/" + name + " is held by " + holder.path().filename().string();
    }
  }
  return std::nullopt;
}

bool OnUsbOrCard(const fs::path& disk) {
  std::error_code ec;
  const std::string device = fs::canonical(disk / "device", ec).string();
  // True when the resolved device path contains "/usb" or the disk name starts with "mmcblk".
  return device.find("/usb") != std::string::npos ||
         disk.filename().string().rfind("mmcblk", 0) == 0;
}

struct AlignedFree {
  // Memory from aligned_alloc is released with free.
  void operator()(std::uint8_t* p) const { std::free(p); }
};

class DirectDisk final : public BlockDevice {
 public:
  DirectDisk(int fd, std::uint64_t size, std::uint32_t block)
      : fd_(fd), size_(size), block_(block) {}
  ~DirectDisk() override {
    fsync(fd_);
    close(fd_);
  }
  std::uint64_t SizeBytes() const override { return size_; }
  std::uint32_t BlockBytes() const override { return block_; }

  // O_DIRECT needs aligned memory, so data goes through the bounce buffer and is copied out only
  // after the whole transfer succeeds.
  BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into) override {
    std::uint8_t* bounce = Bounce(into.size());
    if (!bounce) return {false, "out of memory", std::nullopt};
    if (auto r = Transfer(offset, into.size(), false); !r) return r;
    std::memcpy(into.data(), bounce, into.size());
    return {true, {}, std::nullopt};
  }

  BlockIoResult Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::uint8_t* bounce = Bounce(bytes.size());
    if (!bounce) return {false, "out of memory", std::nullopt};
    std::memcpy(bounce, bytes.data(), bytes.size());
    return Transfer(offset, bytes.size(), true);
  }

 private:
  // The buffer only grows, rounded up to 4096, so 5000 bytes gives 8192; a failed allocation
  // returns null and resets the size to 0.
  std::uint8_t* Bounce(std::size_t size) {
    if (size > bounceSize_) {
      const std::size_t rounded =
          (size + kBounceAlignment - 1) / kBounceAlignment * kBounceAlignment;
      bounce_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kBounceAlignment, rounded)));
      bounceSize_ = bounce_ ? rounded : 0;
    }
    return bounce_.get();
  }

  BlockIoResult Transfer(std::uint64_t offset, std::size_t size, bool write) {
    std::size_t done = 0;
    // Loops over short transfers, retries EINTR, and treats a zero-byte transfer as the end of the
    // disk.
    while (done < size) {
      const auto at = static_cast<off_t>(offset + done);
      const ssize_t n = write ? pwrite(fd_, bounce_.get() + done, size - done, at)
                              : pread(fd_, bounce_.get() + done, size - done, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return {false, n < 0 ? std::strerror(errno) : "end of the disk", std::nullopt};
      done += static_cast<std::size_t>(n);
    }
    return {true, {}, std::nullopt};
  }

  int fd_;
  std::uint64_t size_;
  std::uint32_t block_;
  std::unique_ptr<std::uint8_t, AlignedFree> bounce_;
  std::size_t bounceSize_ = 0;
};

}  // namespace

std::optional<DiskIdentity> LinuxDisks::Describe(const std::string& path) {
  const auto disk = DiskFolder(sysRoot_, path);
  if (!disk) return std::nullopt;
  DiskIdentity id;
  id.path = "/dev/" + disk->filename().string();
  // Size is the sector count times 512; vendor and model are joined with a space when both exist.
  id.sizeBytes = ReadNumber(*disk / "size") * kSysfsSectorBytes;
  const std::string vendor = ReadLine(*disk / "device" / "vendor");
  const std::string model = ReadLine(*disk / "device" / "model");
  id.model = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
  id.serial = SerialAbove(*disk);
  return id;
}

OpenedDisk LinuxDisks::OpenForWriting(const std::string& path) {
  OpenedDisk out;
  const auto id = Describe(path);
  const auto disk = DiskFolder(sysRoot_, path);
  if (!id || !disk) {
    out.refusal = OpenRefusal::kNoSuchDisk;
    out.message = path + ": not a disk node";
    return out;
  }
  out.identity = *id;
  const auto nodes = Nodes(*disk);
  // Checks run in order: mounted, held, not removable, then the open; the first one that fails
  // sets the refusal.
  if (const auto mounted = Mounted(mountInfo_, nodes)) {
    out.refusal = OpenRefusal::kMounted;
    out.message = *mounted + ": unmount it first (udisksctl unmount -b DEVICE, or umount DEVICE)";
    return out;
  }
  if (const auto held = Held(*disk, nodes)) {
    // A holder reports the same kMounted refusal as a mount.
    out.refusal = OpenRefusal::kMounted;
    out.message = *held + ": release it first";
    return out;
  }
  if (!OnUsbOrCard(*disk)) {
    out.refusal = OpenRefusal::kNotRemovable;
    out.message = id->path + " is not on USB and not a card: Zentrova writes only to those";
    return out;
  }
  // O_EXCL on a block device makes the open fail with EBUSY when the kernel has the device in use,
  // which maps to kMounted below.
  const int fd = open(id->path.c_str(), O_RDWR | O_DIRECT | O_EXCL | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved before strerror and the other calls can change it.
    const int error = errno;
    out.refusal = error == EACCES || error == EPERM ? OpenRefusal::kNoPermission
                  : error == EBUSY                  ? OpenRefusal::kMounted
                                                    : OpenRefusal::kOther;
    out.message = id->path + ": " + std::strerror(error);
    if (out.refusal == OpenRefusal::kNoPermission) out.message += ": run it as root (sudo)";
    if (out.refusal == OpenRefusal::kMounted)
      out.message += ": something holds it; release it first";
    return out;
  }
  // A missing or smaller logical block size is raised to 512.
  auto block = static_cast<std::uint32_t>(ReadNumber(*disk / "queue" / "logical_block_size"));
  if (block < 512) block = 512;
  out.device = std::make_unique<DirectDisk>(fd, id->sizeBytes, block);
  return out;
}

}  // namespace zentrova::platform::linux_backend
