#pragma once
// A whole disk opened to read and write its blocks, for the capacity
// verification: the only place where the program writes to a device, and
// only after the user agreed. Reads and writes go past the system's caches
// (O_DIRECT on Linux, unbuffered write-through on Windows), so what comes
// back is what the device holds.
//
// The opener refuses what must not be written: a disk with a mounted
// volume, a disk that is neither on USB nor a card reader, a disk the
// program may not open for writing. Each refusal says why and, when the
// user can change it, how.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zentrova::platform {

// The outcome of one block read or write.
struct BlockIoResult {
  bool ok = false;
  std::string error;  // when not ok: what the system said
  // How long the request took, from a backend that keeps its own clock (the
  // simulated machine's virtual time); real backends leave it empty and the
  // caller measures.
  std::optional<std::uint64_t> elapsedMicroseconds;

  explicit operator bool() const { return ok; }
};

class BlockDevice {
 public:
  virtual ~BlockDevice() = default;
  // The disk's length as the system gives it, and its logical block size.
  virtual std::uint64_t SizeBytes() const = 0;
  virtual std::uint32_t BlockBytes() const = 0;
  // `offset` and the span's size are multiples of BlockBytes().
  virtual BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  virtual BlockIoResult Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// What the opener knows of the disk it was asked for.
struct DiskIdentity {
  std::string path;    // "/dev/sdb", "\\.\PHYSICALDRIVE1"
  std::string model;   // vendor and product as the system gives them
  std::string serial;  // empty when the disk has none
  std::uint64_t sizeBytes = 0;
};

// Why a disk cannot be opened for writing.
enum class OpenRefusal {
  kNoSuchDisk,    // no disk of that name
  kMounted,       // a volume of the disk is mounted
  kNotRemovable,  // not on USB and not a card reader: an internal disk
  kNoPermission,  // the system refused to open it for writing
  kOther,         // anything else; the message says what
};

struct OpenedDisk {
  std::unique_ptr<BlockDevice> device;  // null when refused
  DiskIdentity identity;
  OpenRefusal refusal = OpenRefusal::kOther;
  // The refusal as one sentence, naming what to do when there is something
  // to do ("/dev/sdb1 is mounted on /media/usb: unmount it first (umount
  // /dev/sdb1)").
  std::string message;
};

class BlockDevices {
 public:
  virtual ~BlockDevices() = default;
  // The identity of a disk, without opening it for writing; nothing when
  // there is no such disk.
  virtual std::optional<DiskIdentity> Describe(const std::string& path) = 0;
  // Opens a whole disk for reading and writing blocks.
  virtual OpenedDisk OpenForWriting(const std::string& path) = 0;
};

}  // namespace zentrova::platform
