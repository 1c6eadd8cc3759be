// Drives, handles, the storage and disk requests and the pass-through
// requests of the Windows backend.

#include <algorithm>
#include <cstdint>

#include "platform/byte_order.h"
#include "platform/request_codec.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/native_requests.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/win32_errors.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

namespace {

// Room for the drive strings of all 26 letters ("A:\" and a zero each),
// and the list's closing zero.
constexpr std::size_t kDriveStringsRoom = 26 * 4 + 1;
constexpr std::size_t kMaxPath = 261;  // the volume and file system name buffers
// Room for the DOS device name (MAX_PATH is the usual size; names that are
// longer still fit).
constexpr std::size_t kDosNameRoom = 4096;

// Joins two little-endian 32-bit halves, the low one at `at` and the high one at `at + 4`, into a
// signed value. For example, a low half of 0 and a high half of 1 give 4294967296. A high half
// with its top bit set gives a negative result.
std::int64_t Read64(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(ReadLe32(b, at)) |
                                   (static_cast<std::uint64_t>(ReadLe32(b, at + 4)) << 32));
}

// Undoes the cast that OpenPath makes when it hands a Win32 handle out as a boundary Handle.
WinHandle ToWin(Handle h) { return static_cast<WinHandle>(h); }

// The native pass-through structures carry the data buffer by its address, not by its bytes, so
// Windows reads or fills the caller's own buffer during the call.
std::uint64_t AddressOf(std::span<std::uint8_t> buffer) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(buffer.data()));
}

// The desired-access and share-mode arguments of CreateFileA for one Access value.
struct OpenFlags {
  std::uint32_t access = 0;
  std::uint32_t share = 0;
};

// kWrite shares writing only, while the other three modes share both reading and writing. A value
// outside the enum falls through to zero access and zero sharing.
OpenFlags FlagsOf(Access access) {
  switch (access) {
    case Access::kQuery:
      return {kFileReadAttributes, kFileShareRead | kFileShareWrite};
    case Access::kReadWrite:
      return {kGenericRead | kGenericWrite, kFileShareRead | kFileShareWrite};
    case Access::kNone:
      return {0, kFileShareRead | kFileShareWrite};
    case Access::kWrite:
      return {kGenericWrite, kFileShareWrite};
  }
  return {};
}

}  // namespace

WindowsPlatform::WindowsPlatform(Win32Api& api) : api_(api) {}

// This relies on owned_ being declared before api_ in the class: owned_ is filled first, so api_
// can bind to the object it now holds.
WindowsPlatform::WindowsPlatform(std::unique_ptr<Win32Api> api)
    : owned_(std::move(api)), api_(*owned_) {}

// The answer buffer starts zeroed, and any answer shorter than `size` counts as a failure. Callers
// can therefore read any offset below `size` without checking the length. Requests that take no
// input pass an empty `in`.
std::optional<std::vector<std::uint8_t>> WindowsPlatform::Query(Handle handle, std::uint32_t code,
                                                                std::span<const std::uint8_t> in,
                                                                std::size_t size) {
  std::vector<std::uint8_t> out(size, 0);
  std::uint32_t returned = 0;
  if (!api_.DeviceIoControl(ToWin(handle), code, in, out, &returned) || returned < size) {
    return std::nullopt;
  }
  return out;
}

// The first call has room for every drive letter. When the list is longer, GetLogicalDriveStringsA
// returns the room it needs, and the call is made once more with that room. The list is then split
// at its zeros and ends at an empty string. For example, "C:\", zero, "D:\", zero gives n = 8 and
// the roots "C:\" and "D:\".
std::vector<std::string> WindowsPlatform::LogicalDriveStrings() {
  std::vector<char> buffer(kDriveStringsRoom, '\0');
  std::uint32_t n = api_.GetLogicalDriveStringsA(buffer);
  if (n > buffer.size()) {  // more than the letters: asked for the room it needs
    buffer.assign(n + 1, '\0');
    n = api_.GetLogicalDriveStringsA(buffer);
  }
  std::vector<std::string> roots;
  // A zero means the call failed, and a second answer that is still too large is given up on
  // rather than retried again.
  if (n == 0 || n > buffer.size()) return roots;
  const std::span<const char> list(buffer.data(), n);
  for (std::size_t at = 0; at < list.size() && list[at] != '\0';) {
    std::string root = TextUntilZero(list.subspan(at));
    at += root.size() + 1;
    roots.push_back(std::move(root));
  }
  return roots;
}

Handle WindowsPlatform::Open(const std::string& path, Access access) {
  // Host controller names go through the interface-class lookup, and every other path is opened as
  // it is.
  if (const std::optional<std::uint32_t> n = HostControllerNumber(path)) {
    return OpenHostController(*n, path, access);
  }
  return OpenPath(path, access);
}

// Without administrator rights Windows refuses a volume for reading and
// writing. The volume handle is then opened for queries only: the storage
// queries and the NVMe protocol query still go through on it, while every
// pass-through request is refused with ERROR_ACCESS_DENIED (and so told as
// needing administrator rights) instead of going to no handle at all.
Handle WindowsPlatform::OpenPath(const std::string& path, Access access) {
  const OpenFlags flags = FlagsOf(access);
  WinHandle h = api_.CreateFileA(path, flags.access, flags.share, kOpenExisting, 0);
  // The retry happens only for a read-write open refused for access. Any other error, or any other
  // mode, returns an invalid handle. GetLastError is read straight after the failed call, before
  // anything can change it.
  if (h == kInvalidWinHandle && access == Access::kReadWrite &&
      api_.GetLastError() == error::kAccessDenied) {
    const OpenFlags query = FlagsOf(Access::kQuery);
    h = api_.CreateFileA(path, query.access, query.share, kOpenExisting, 0);
  }
  return h == kInvalidWinHandle ? kInvalidHandle : static_cast<Handle>(h);
}

void WindowsPlatform::Close(Handle handle) {
  // An invalid handle is skipped, so closing the result of a failed Open costs nothing.
  if (handle != kInvalidHandle) api_.CloseHandle(ToWin(handle));
}

// Unlike Query, a short answer is not a failure here. The descriptor is cut to the bytes Windows
// returned, and the std::min guards against a count larger than the buffer.
std::optional<std::vector<std::uint8_t>> WindowsPlatform::StorageDescriptor(Handle h) {
  std::array<std::uint8_t, property_query::kSize> query{};
  WriteLe32(query, property_query::kPropertyId, property_query::kStorageDeviceProperty);
  WriteLe32(query, property_query::kQueryType, property_query::kPropertyStandardQuery);
  std::vector<std::uint8_t> out(property_query::kAnswerSize, 0);
  std::uint32_t returned = 0;
  if (!api_.DeviceIoControl(ToWin(h), ioctl::kStorageQueryProperty, query, out, &returned)) {
    return std::nullopt;
  }
  out.resize(std::min<std::size_t>(returned, out.size()));
  return out;
}

std::optional<DeviceNumber> WindowsPlatform::GetDeviceNumber(Handle h) {
  const auto out = Query(h, ioctl::kStorageGetDeviceNumber, {}, device_number::kSize);
  if (!out) return std::nullopt;
  return DeviceNumber{ReadLe32(*out, device_number::kDeviceType),
                      ReadLe32(*out, device_number::kDeviceNumber),
                      ReadLe32(*out, device_number::kPartitionNumber)};
}

// This goes through NtQueryVolumeInformationFile rather than DeviceIoControl. Only kStatusSuccess
// counts, and the characteristics word is returned unchanged.
std::optional<std::uint32_t> WindowsPlatform::DeviceCharacteristics(Handle h) {
  std::array<std::uint8_t, fs_device_info::kSize> info{};
  if (api_.NtQueryVolumeInformationFile(ToWin(h), info, kFileFsDeviceInformation) !=
      kStatusSuccess) {
    return std::nullopt;
  }
  return ReadLe32(info, fs_device_info::kCharacteristics);
}

std::optional<DiskGeometry> WindowsPlatform::DriveGeometry(Handle h) {
  const auto out = Query(h, ioctl::kDiskGetDriveGeometry, {}, disk_geometry::kSize);
  if (!out) return std::nullopt;
  namespace g = disk_geometry;
  return DiskGeometry{Read64(*out, g::kCylinders), ReadLe32(*out, g::kMediaType),
                      ReadLe32(*out, g::kTracksPerCylinder), ReadLe32(*out, g::kSectorsPerTrack),
                      ReadLe32(*out, g::kBytesPerSector)};
}

// The answer is accepted once it reaches kDataOffset bytes. The signed disk-size field is
// reinterpreted as unsigned.
std::optional<std::uint64_t> WindowsPlatform::DiskLengthBytes(Handle h) {
  std::vector<std::uint8_t> out(disk_geometry_ex::kRoom, 0);
  std::uint32_t returned = 0;
  if (!api_.DeviceIoControl(ToWin(h), ioctl::kDiskGetDriveGeometryEx, {}, out, &returned) ||
      returned < disk_geometry_ex::kDataOffset) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(Read64(out, disk_geometry_ex::kDiskSize));
}

// The older request needs a handle opened for reading; on a volume opened
// for queries only (no administrator rights) the newer one, which needs no
// access, tells the same of an MBR partition.
std::optional<PartitionInformation> WindowsPlatform::PartitionInfo(Handle h) {
  const auto out = Query(h, ioctl::kDiskGetPartitionInfo, {}, partition_info::kSize);
  // Only an access refusal switches to the newer request. Any other failure gives nothing.
  if (!out && api_.GetLastError() == error::kAccessDenied) return MbrPartitionInfo(h);
  if (!out) return std::nullopt;
  namespace p = partition_info;
  PartitionInformation info;
  info.startingOffset = Read64(*out, p::kStartingOffset);
  info.partitionLength = Read64(*out, p::kPartitionLength);
  info.hiddenSectors = ReadLe32(*out, p::kHiddenSectors);
  info.partitionNumber = ReadLe32(*out, p::kPartitionNumber);
  info.partitionType = (*out)[p::kPartitionType];
  info.bootIndicator = (*out)[p::kBootIndicator];
  info.recognizedPartition = (*out)[p::kRecognizedPartition];
  info.rewritePartition = (*out)[p::kRewritePartition];
  return info;
}

std::optional<PartitionInformation> WindowsPlatform::MbrPartitionInfo(Handle h) {
  const auto out = Query(h, ioctl::kDiskGetPartitionInfoEx, {}, partition_info_ex::kSize);
  namespace p = partition_info_ex;
  // A partition of any style other than MBR gives nothing. The MBR-specific fields are read at
  // kMbr, inside the answer, while the common fields come first.
  if (!out || ReadLe32(*out, p::kPartitionStyle) != p::kStyleMbr) return std::nullopt;
  PartitionInformation info;
  info.startingOffset = Read64(*out, p::kStartingOffset);
  info.partitionLength = Read64(*out, p::kPartitionLength);
  info.partitionNumber = ReadLe32(*out, p::kPartitionNumber);
  info.rewritePartition = (*out)[p::kRewritePartition];
  info.partitionType = (*out)[p::kMbr + p::kMbrPartitionType];
  info.bootIndicator = (*out)[p::kMbr + p::kMbrBootIndicator];
  info.recognizedPartition = (*out)[p::kMbr + p::kMbrRecognizedPartition];
  info.hiddenSectors = ReadLe32(*out, p::kMbr + p::kMbrHiddenSectors);
  return info;
}

// A request that cannot be sent never reaches Windows: its transfer could
// run past the data buffer.
PassThroughResult WindowsPlatform::ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                                   std::span<std::uint8_t> buffer) {
  // Decoding checks the caller's block against the size of the data buffer before anything is
  // built.
  const auto request = DecodeScsiRequest(block, buffer.size());
  if (!request) return PassThroughResult::Failure();
  NativeScsiRequest native = ToNativeScsi(*request, block, AddressOf(buffer));
  std::uint32_t returned = 0;
  // One native structure is both the input and the output of the request, so Windows writes its
  // status into the same bytes.
  if (!api_.DeviceIoControl(ToWin(h), ioctl::kScsiPassThroughDirect, native, native, &returned)) {
    return PassThroughResult::Failure(ReasonOfError(api_.GetLastError()));
  }
  // The filled-in native structure is handed back to the caller's block through ReturnScsiOutcome.
  ReturnScsiOutcome(native, block);
  return PassThroughResult::Success();
}

PassThroughResult WindowsPlatform::AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                                  std::span<std::uint8_t> buffer) {
  const auto request = DecodeAtaRequest(block, buffer.size());
  if (!request) return PassThroughResult::Failure();
  // Unlike the SCSI request, the ATA native structure is built from the decoded request alone,
  // without the raw block.
  NativeAtaRequest native = ToNativeAta(*request, AddressOf(buffer));
  std::uint32_t returned = 0;
  if (!api_.DeviceIoControl(ToWin(h), ioctl::kAtaPassThroughDirect, native, native, &returned)) {
    return PassThroughResult::Failure(ReasonOfError(api_.GetLastError()));
  }
  ReturnAtaOutcome(native, block);
  return PassThroughResult::Success();
}

// GetVolumeInformationA needs the volume-name buffer, but only the file system name is kept.
std::optional<std::string> WindowsPlatform::FileSystemName(const std::string& root) {
  std::vector<char> volumeName(kMaxPath, '\0');
  std::vector<char> fileSystem(kMaxPath, '\0');
  if (!api_.GetVolumeInformationA(root, volumeName, fileSystem)) return std::nullopt;
  return TextUntilZero(fileSystem);
}

// Only the total size is returned; both free-space counts are dropped.
std::optional<std::uint64_t> WindowsPlatform::VolumeTotalBytes(const std::string& root) {
  std::uint64_t freeToCaller = 0, total = 0, totalFree = 0;
  if (!api_.GetDiskFreeSpaceExA(root, &freeToCaller, &total, &totalFree)) return std::nullopt;
  return total;
}

std::uint32_t WindowsPlatform::GetDriveType(const std::string& root) {
  return api_.GetDriveTypeA(root);
}

std::optional<std::string> WindowsPlatform::DosDeviceName(const std::string& name) {
  std::vector<char> target(kDosNameRoom, '\0');
  // QueryDosDeviceA can answer several zero-separated targets; only the first is kept. A zero
  // count is a failure.
  const std::uint32_t n = api_.QueryDosDeviceA(name, target);
  if (n == 0 || n > target.size()) return std::nullopt;
  return TextUntilZero(std::span<const char>(target.data(), n));
}

}  // namespace zentrova::platform::windows
