// The emulated Windows: its objects, the last error, volumes and files.

#include "platform/windows/emulated_windows.h"

#include <algorithm>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

// Handles start at this value and step by four. next_ only increases, so a closed handle's number
// is never given again.
constexpr WinHandle kFirstHandle = 0x100;
constexpr WinHandle kHandleStep = 4;  // Windows handles are multiples of four
// Text after this device prefix, folded to lower case, becomes the file's hub key in requests_.
constexpr std::string_view kDevicePrefix = "\\\\.\\";

// The boundary's access of CreateFileA's desired access.
std::optional<Access> AccessOf(std::uint32_t desired) {
  // The order of checks matters. FILE_READ_ATTRIBUTES alone maps to query, 0 to none, and exactly
  // GENERIC_WRITE to write. Any value with the GENERIC_READ bit maps to read and write, so
  // GENERIC_READ alone and GENERIC_READ|GENERIC_WRITE both do. Anything else makes CreateFileA
  // fail.
  if (desired == kFileReadAttributes) return Access::kQuery;
  if (desired == 0) return Access::kNone;
  if (desired == kGenericWrite) return Access::kWrite;
  if (desired & kGenericRead) return Access::kReadWrite;
  return std::nullopt;
}

// Writes a zero-ended text; false when it does not fit.
bool PutText(std::span<char> buffer, const std::string& text) {
  if (buffer.size() < text.size() + 1) return false;
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace

// This delegates with no web, so no URL opens, and with no disks.
EmulatedWindows::EmulatedWindows(Platform& machine, Faults faults)
    : EmulatedWindows(machine, std::move(faults), nullptr) {}

EmulatedWindows::EmulatedWindows(Platform& machine, Faults faults, Web* web, BlockDevices* disks)
    : machine_(machine),
      faults_(std::move(faults)),
      web_(web),
      disks_(disks),
      next_(kFirstHandle) {}

EmulatedWindows::~EmulatedWindows() = default;

std::size_t EmulatedWindows::OpenHandles() const {
  std::lock_guard lock(mutex_);
  // The count covers objects of every kind: files, sets, keys and WinINet handles.
  return objects_.size();
}

bool EmulatedWindows::Fail(std::uint32_t error) {
  std::lock_guard lock(mutex_);
  // The last error is kept per thread. Fail always returns false, so callers can write `return
  // Fail(...)`.
  lastError_[std::this_thread::get_id()] = error;
  return false;
}

std::uint32_t EmulatedWindows::GetLastError() {
  std::lock_guard lock(mutex_);
  const auto it = lastError_.find(std::this_thread::get_id());
  // A thread that never failed sees ERROR_SUCCESS. Entries are never cleared, so a later success
  // leaves the last failure in place.
  return it == lastError_.end() ? error::kSuccess : it->second;
}

WinHandle EmulatedWindows::Add(Object object) {
  std::lock_guard lock(mutex_);
  const WinHandle h = next_;
  next_ += kHandleStep;
  objects_.emplace(h, std::make_unique<Object>(std::move(object)));
  return h;
}

std::optional<EmulatedWindows::Object> EmulatedWindows::Find(WinHandle handle, Object::Kind kind) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(handle);
  if (it == objects_.end() || it->second->kind != kind) return std::nullopt;
  // A copy is returned, so callers work on a snapshot outside the lock. A handle of the wrong kind
  // counts as absent.
  return *it->second;
}

// Volumes.

std::uint32_t EmulatedWindows::GetLogicalDriveStringsA(std::span<char> buffer) {
  std::string list;
  // Each root is followed by its zero, and the list ends with one more zero.
  for (const std::string& root : machine_.LogicalDriveStrings()) {
    list += root;
    list += '\0';
  }
  const auto n = static_cast<std::uint32_t>(list.size());
  // When the buffer is too small, the needed size including the final zero is returned and nothing
  // is written. On success the length without that final zero is returned. For example, two
  // 3-character roots make an 8-char list: an 8-char buffer returns 9, and a 9-char buffer returns
  // 8.
  if (buffer.size() < list.size() + 1) return n + 1;
  std::copy(list.begin(), list.end(), buffer.begin());
  buffer[list.size()] = '\0';
  return n;
}

std::uint32_t EmulatedWindows::GetDriveTypeA(const std::string& root) {
  return machine_.GetDriveType(root);
}

std::uint32_t EmulatedWindows::QueryDosDeviceA(const std::string& name, std::span<char> target) {
  const std::optional<std::string> device = machine_.DosDeviceName(name);
  if (!device) {
    Fail(error::kFileNotFound);
    return 0;
  }
  // A list of one name: the name, its zero, the list's zero.
  if (target.size() < device->size() + 2) {
    Fail(error::kInsufficientBuffer);
    return 0;
  }
  PutText(target, *device);
  target[device->size() + 1] = '\0';
  // The count includes both zeros.
  return static_cast<std::uint32_t>(device->size() + 2);
}

bool EmulatedWindows::GetVolumeInformationA(const std::string& root, std::span<char> volumeName,
                                            std::span<char> fileSystemName) {
  const std::optional<std::string> fileSystem = machine_.FileSystemName(root);
  // A root whose file system the machine does not know reports ERROR_NOT_READY. The volume label
  // is always empty.
  if (!fileSystem) return Fail(error::kNotReady);
  if (!PutText(fileSystemName, *fileSystem) || !PutText(volumeName, "")) {
    return Fail(error::kInsufficientBuffer);
  }
  return true;
}

bool EmulatedWindows::GetDiskFreeSpaceExA(const std::string& root, std::uint64_t* freeToCaller,
                                          std::uint64_t* totalBytes, std::uint64_t* totalFree) {
  const std::optional<std::uint64_t> total = machine_.VolumeTotalBytes(root);
  if (!total) return Fail(error::kNotReady);
  // Only the total size comes from the machine. Both free counts are always 0.
  if (freeToCaller) *freeToCaller = 0;
  if (totalBytes) *totalBytes = *total;
  if (totalFree) *totalFree = 0;
  return true;
}

// Files.

WinHandle EmulatedWindows::CreateFileA(const std::string& path, std::uint32_t desiredAccess,
                                       std::uint32_t shareMode, std::uint32_t creationDisposition,
                                       std::uint32_t flags) {
  (void)shareMode;
  const auto refused = [&path](const std::string& p) { return EqualsIgnoringAsciiCase(p, path); };
  // Injected refusals and administrator denials are checked first, so they give
  // ERROR_ACCESS_DENIED before any parameter check.
  if (std::any_of(faults_.refusedOpens.begin(), faults_.refusedOpens.end(), refused) ||
      (faults_.notElevated && NeedsAdministrator(path, desiredAccess))) {
    Fail(error::kAccessDenied);
    return kInvalidWinHandle;
  }
  const std::optional<Access> access = AccessOf(desiredAccess);
  // The data files open with any recognised access, whatever the creation disposition.
  if (access && EqualsIgnoringAsciiCase(path, kPciIdsPath)) return OpenPciIds();
  if (access && EqualsIgnoringAsciiCase(path, kDriveDatabasePath)) return OpenDriveDatabase();
  if (!access || creationDisposition != kOpenExisting) {
    Fail(error::kInvalidParameter);
    return kInvalidWinHandle;
  }
  if (faults_.noHcdNames && IsHcdName(path)) {
    Fail(error::kFileNotFound);
    return kInvalidWinHandle;
  }
  // A host controller's interface path opens the controller of that name.
  const std::string opened = HcdNameOfInterface(path).value_or(path);
  Object object;
  object.path = path;
  object.hostController = IsHcdName(opened);
  // Only names in the device namespace get a hub key. Any other path leaves hub empty.
  if (StartsWithIgnoringAsciiCase(opened, kDevicePrefix))
    object.hub = ToAsciiLower(opened.substr(kDevicePrefix.size()));
  // A listed hub refuses opens once it has taken at least afterRequests requests. With
  // afterRequests 3, the fourth open after three counted requests fails. The error is written
  // directly because the lock is held, and Fail would lock the same non-recursive mutex again.
  for (const HubDisconnect& gone : faults_.disconnectingHubs) {
    std::lock_guard lock(mutex_);
    if (ToAsciiLower(gone.name) == object.hub && requests_[object.hub] >= gone.afterRequests) {
      lastError_[std::this_thread::get_id()] = error::kFileNotFound;
      return kInvalidWinHandle;
    }
  }
  object.inner = machine_.Open(opened, *access);
  if (object.inner == kInvalidHandle) {
    Fail(error::kFileNotFound);
    return kInvalidWinHandle;
  }
  object.desiredAccess = desiredAccess;
  object.unbuffered = (flags & kFileFlagNoBuffering) != 0;
  // Only a physical drive opened for reading and writing gets blocks here. Any other file gets
  // null.
  object.disk = DiskToWrite(path, desiredAccess);
  return Add(std::move(object));
}

bool EmulatedWindows::CloseHandle(WinHandle handle) {
  Handle inner = kInvalidHandle;
  {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(handle);
    // Only files and data files close here. Sets, keys and WinINet handles have their own close
    // calls.
    const bool file = it != objects_.end() && (it->second->kind == Object::Kind::kFile ||
                                               it->second->kind == Object::Kind::kDataFile);
    if (!file) {
      lastError_[std::this_thread::get_id()] = error::kInvalidHandle;
      return false;
    }
    inner = it->second->inner;
    objects_.erase(it);
  }
  // The machine's handle is closed after the lock is released. Data files, which have no machine
  // handle, skip this.
  if (inner != kInvalidHandle) machine_.Close(inner);
  return true;
}

}  // namespace zentrova::platform::windows
