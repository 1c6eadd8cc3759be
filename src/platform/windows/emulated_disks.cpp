// The emulated Windows: a physical drive's blocks, read and written at
// byte offsets, from the machine's disks.

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

constexpr std::string_view kPhysicalDrivePrefix = "\\\\.\\PHYSICALDRIVE";
constexpr std::string_view kVolumePrefix = "\\\\.\\";
constexpr std::size_t kVolumePathLength = 6;  // "\\.\E:"

}  // namespace

bool EmulatedWindows::IsPhysicalDrive(const std::string& path) {
  return StartsWithIgnoringAsciiCase(path, kPhysicalDrivePrefix);
}

// A volume ("\\.\E:") or a physical drive opened for reading or writing:
// Windows gives such a handle to administrators only.
bool EmulatedWindows::NeedsAdministrator(const std::string& path, std::uint32_t desiredAccess) {
  if (!(desiredAccess & (kGenericRead | kGenericWrite))) return false;
  const bool volume =
      path.size() == kVolumePathLength && path.starts_with(kVolumePrefix) && path.back() == ':';
  return volume || IsPhysicalDrive(path);
}

// The machine's own rules decide which disks give their blocks; a disk it
// refuses opens all the same, as Windows opens it, and fails each block
// request.
std::shared_ptr<BlockDevice> EmulatedWindows::DiskToWrite(const std::string& path,
                                                          std::uint32_t desiredAccess) {
  if (!disks_ || !IsPhysicalDrive(path) || !(desiredAccess & kGenericWrite)) return nullptr;
  return std::shared_ptr<BlockDevice>(disks_->OpenForWriting(path).device);
}

DiskGeometry EmulatedWindows::GeometryOfDisk(const BlockDevice& disk) {
  DiskGeometry g;
  g.bytesPerSector = disk.BlockBytes();
  return g;
}

std::variant<EmulatedWindows::Object, std::uint32_t> EmulatedWindows::BlockFile(
    WinHandle handle, std::uint64_t offset, const std::uint8_t* address, std::size_t size) {
  std::optional<Object> file = Find(handle, Object::Kind::kFile);
  if (!file) return error::kInvalidHandle;
  if (!file->disk) return error::kAccessDenied;
  const std::uint64_t block = file->disk->BlockBytes();
  const auto aligned = [block](std::uint64_t n) { return n % block == 0; };
  if (file->unbuffered &&
      !(aligned(offset) && aligned(size) && aligned(reinterpret_cast<std::uintptr_t>(address)))) {
    return error::kInvalidParameter;
  }
  return std::move(*file);
}

bool EmulatedWindows::ReadFileAt(WinHandle handle, std::uint64_t offset,
                                 std::span<std::uint8_t> buffer, std::uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  auto file = BlockFile(handle, offset, buffer.data(), buffer.size());
  if (const auto* error = std::get_if<std::uint32_t>(&file)) return Fail(*error);
  if (!std::get<Object>(file).disk->Read(offset, buffer)) return Fail(error::kSectorNotFound);
  if (bytesRead) *bytesRead = static_cast<std::uint32_t>(buffer.size());
  return true;
}

bool EmulatedWindows::WriteFileAt(WinHandle handle, std::uint64_t offset,
                                  std::span<const std::uint8_t> bytes,
                                  std::uint32_t* bytesWritten) {
  if (bytesWritten) *bytesWritten = 0;
  auto file = BlockFile(handle, offset, bytes.data(), bytes.size());
  if (const auto* error = std::get_if<std::uint32_t>(&file)) return Fail(*error);
  if (!std::get<Object>(file).disk->Write(offset, bytes)) return Fail(error::kSectorNotFound);
  if (bytesWritten) *bytesWritten = static_cast<std::uint32_t>(bytes.size());
  return true;
}

}  // namespace zentrova::platform::windows
