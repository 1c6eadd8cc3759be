// The emulated Windows: the registry, the version record and the clock.

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace ov = os_version;
namespace rv = rtl_os_version;

namespace {

// RegOpenKeyExA puts this prefix before subkeys of HKEY_LOCAL_MACHINE, so every key path it builds
// starts with it.
constexpr std::string_view kLocalMachine = "HKLM\\";

// Everything from the major version onward is zeroed, leaving the caller's size field intact. The
// service pack is cut to one char short of its field, so the zero fill ends it. The suite mask and
// product type are written only in the extended layout.
void WriteVersion(std::span<std::uint8_t> info, const OsVersion& v, bool extended) {
  std::fill(info.begin() + ov::kMajor, info.end(), 0);
  WriteLe32(info, ov::kMajor, v.major);
  WriteLe32(info, ov::kMinor, v.minor);
  WriteLe32(info, ov::kBuild, v.build);
  WriteLe32(info, ov::kPlatformId, v.platformId);
  const std::size_t n = std::min(v.servicePack.size(), ov::kServicePackSize - 1);
  std::copy_n(v.servicePack.begin(), n, info.begin() + ov::kServicePack);
  if (!extended) return;
  WriteLe16(info, ov::kSuiteMask, v.suiteMask);
  info[ov::kProductType] = v.productType;
}

}  // namespace

// No machine data is consulted: a key opens unless its full path is listed in
// faults_.missingRegistryKeys. Subkeys of an opened key extend its path with a backslash, and any
// other root is an invalid handle. Options and access are ignored, and the result must be closed
// with RegCloseKey.
std::int32_t EmulatedWindows::RegOpenKeyExA(RegKey root, const std::string& subKey,
                                            std::uint32_t options, std::uint32_t access,
                                            RegKey* result) {
  (void)options, (void)access;
  std::string path;
  if (root == kHkeyLocalMachine) {
    path = std::string(kLocalMachine) + subKey;
  } else if (const auto parent = Find(root, Object::Kind::kRegKey)) {
    path = parent->path + "\\" + subKey;
  } else {
    return static_cast<std::int32_t>(error::kInvalidHandle);
  }
  // The fault list names keys relative to HKLM and is compared ignoring ASCII case.
  const auto missing = [&path](const std::string& key) {
    return EqualsIgnoringAsciiCase(std::string(kLocalMachine) + key, path);
  };
  if (std::any_of(faults_.missingRegistryKeys.begin(), faults_.missingRegistryKeys.end(),
                  missing)) {
    return static_cast<std::int32_t>(error::kFileNotFound);
  }
  Object key;
  key.kind = Object::Kind::kRegKey;
  key.path = path;
  *result = Add(std::move(key));
  return static_cast<std::int32_t>(error::kSuccess);
}

std::int32_t EmulatedWindows::RegQueryValueExA(RegKey key, const std::string& valueName,
                                               std::uint32_t* valueType,
                                               std::span<std::uint8_t> data, std::uint32_t* size) {
  const std::optional<Object> opened = Find(key, Object::Kind::kRegKey);
  if (!opened) return static_cast<std::int32_t>(error::kInvalidHandle);
  // The value is looked up by the key's full path. Every value found is reported as REG_SZ.
  const std::optional<std::string> text = machine_.RegistryString(opened->path, valueName);
  if (!text) return static_cast<std::int32_t>(error::kFileNotFound);
  if (valueType) *valueType = kRegSz;
  const std::size_t needed = text->size() + 1;
  // Room is the smaller of *size and the span, so a claimed size larger than the buffer cannot
  // overrun it. With a null size the room is 0, so any value gives ERROR_MORE_DATA. For example,
  // "abc" needs 4 bytes, so a *size of 3 returns ERROR_MORE_DATA with *size set to 4.
  const std::size_t room = size ? std::min<std::size_t>(*size, data.size()) : 0;
  if (size) *size = static_cast<std::uint32_t>(needed);
  if (room < needed) return static_cast<std::int32_t>(error::kMoreData);
  std::copy(text->begin(), text->end(), data.begin());
  data[text->size()] = 0;
  return static_cast<std::int32_t>(error::kSuccess);
}

std::int32_t EmulatedWindows::RegCloseKey(RegKey key) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(key);
  // Only registry key handles close here; any other handle gives ERROR_INVALID_HANDLE.
  if (it == objects_.end() || it->second->kind != Object::Kind::kRegKey) {
    return static_cast<std::int32_t>(error::kInvalidHandle);
  }
  objects_.erase(it);
  return static_cast<std::int32_t>(error::kSuccess);
}

bool EmulatedWindows::GetVersionExA(std::span<std::uint8_t> info) {
  if (info.size() < ov::kPlainSize) return Fail(error::kInvalidParameter);
  // The size field the caller wrote selects the layout. The extended layout needs both the
  // extended size field and a buffer that long; otherwise the field must name the plain size. Each
  // layout reads its own machine version, so the two may differ.
  const std::uint32_t size = ReadLe32(info, ov::kInfoSize);
  const bool extended = size == ov::kExtendedSize && info.size() >= ov::kExtendedSize;
  if (!extended && size != ov::kPlainSize) return Fail(error::kInvalidParameter);
  const std::optional<OsVersion> version =
      extended ? machine_.VersionExtended() : machine_.VersionPlain();
  if (!version) return Fail(error::kInvalidParameter);
  WriteVersion(info, *version, extended);
  return true;
}

// A machine that does not know the kernel's version has an ntdll without
// RtlGetVersion, so the backend names the version from GetVersionExA alone.
std::int32_t EmulatedWindows::RtlGetVersion(std::span<std::uint8_t> info) {
  const std::optional<OsVersion> version = machine_.VersionActual();
  if (!version) return kStatusProcedureNotFound;
  // The size field must equal the RTL layout's size exactly.
  if (info.size() < rv::kSize || ReadLe32(info, rv::kInfoSize) != rv::kSize) {
    return kStatusInvalidParameter;
  }
  std::fill(info.begin() + rv::kMajor, info.end(), 0);
  WriteLe32(info, rv::kMajor, version->major);
  WriteLe32(info, rv::kMinor, version->minor);
  WriteLe32(info, rv::kBuild, version->build);
  WriteLe32(info, rv::kPlatformId, version->platformId);
  // The service pack is written as UTF-16 and cut to one unit short of its field, so the zero fill
  // ends it.
  const std::size_t units = std::min(version->servicePack.size(), rv::kServicePackUnits - 1);
  WriteUtf16Le(info, rv::kServicePack, version->servicePack.substr(0, units));
  WriteLe16(info, rv::kSuiteMask, version->suiteMask);
  info[rv::kProductType] = version->productType;
  return kStatusSuccess;
}

// This reads the host's clock, unlike LocalTime64, which reads the machine's.
std::int64_t EmulatedWindows::Time64() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The machine's clock decides the local time, whatever time is asked for.
int EmulatedWindows::LocalTime64(std::int64_t time, std::tm& local) {
  (void)time;
  const std::optional<std::tm> now = machine_.LocalTime();
  // A machine without a local time reports EINVAL, and `local` is left untouched.
  if (!now) return EINVAL;
  local = *now;
  return 0;
}

}  // namespace zentrova::platform::windows
