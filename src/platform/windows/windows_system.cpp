// The version record, the registry and the clock of the Windows backend.

#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

namespace ov = os_version;
namespace rv = rtl_os_version;

namespace {

// Only the local-machine root is served, under either spelling, and the match ignores ASCII case.
constexpr std::string_view kLocalMachinePrefixes[] = {"HKLM\\", "HKEY_LOCAL_MACHINE\\"};
constexpr std::size_t kValueRoom = 1024;
// The value buffer starts at 1 KiB and may grow once, to a size of at most 1 MiB.
constexpr std::size_t kMaxValueRoom = 1 << 20;

// The key below HKEY_LOCAL_MACHINE; nothing for a key of another root.
std::optional<std::string> LocalMachineSubKey(const std::string& key) {
  for (std::string_view prefix : kLocalMachinePrefixes) {
    if (StartsWithIgnoringAsciiCase(key, prefix)) return key.substr(prefix.size());
  }
  return std::nullopt;
}

// A text value: the bytes up to the first zero.
std::optional<std::string> TextValue(std::uint32_t type, std::span<const std::uint8_t> data) {
  // Only REG_SZ and REG_EXPAND_SZ count. An expandable value is returned without its variables
  // expanded.
  if (type != kRegSz && type != kRegExpandSz) return std::nullopt;
  return TextUntilZero(
      std::span<const char>(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace

std::optional<OsVersion> WindowsPlatform::Version(std::size_t size) {
  std::vector<std::uint8_t> info(size, 0);
  // The structure's own size goes in its first field, which tells GetVersionExA which of the two
  // layouts to fill.
  WriteLe32(info, ov::kInfoSize, static_cast<std::uint32_t>(size));
  if (!api_.GetVersionExA(info)) return std::nullopt;
  OsVersion v;
  v.major = ReadLe32(info, ov::kMajor);
  v.minor = ReadLe32(info, ov::kMinor);
  v.build = ReadLe32(info, ov::kBuild);
  v.platformId = ReadLe32(info, ov::kPlatformId);
  const std::span<const std::uint8_t> csd =
      std::span<const std::uint8_t>(info).subspan(ov::kServicePack, ov::kServicePackSize);
  v.servicePack =
      TextUntilZero(std::span<const char>(reinterpret_cast<const char*>(csd.data()), csd.size()));
  // The suite mask and product type exist only in the extended layout, so the plain one leaves
  // them at their defaults.
  if (size >= ov::kExtendedSize) {
    v.suiteMask = ReadLe16(info, ov::kSuiteMask);
    v.productType = info[ov::kProductType];
  }
  return v;
}

std::optional<OsVersion> WindowsPlatform::VersionExtended() { return Version(ov::kExtendedSize); }

std::optional<OsVersion> WindowsPlatform::VersionPlain() { return Version(ov::kPlainSize); }

// RtlGetVersion fills a wide-character layout, so its service-pack name is narrowed from UTF-16
// instead of read as bytes.
std::optional<OsVersion> WindowsPlatform::VersionActual() {
  std::vector<std::uint8_t> info(rv::kSize, 0);
  WriteLe32(info, rv::kInfoSize, static_cast<std::uint32_t>(rv::kSize));
  if (api_.RtlGetVersion(info) != kStatusSuccess) return std::nullopt;
  OsVersion v;
  v.major = ReadLe32(info, rv::kMajor);
  v.minor = ReadLe32(info, rv::kMinor);
  v.build = ReadLe32(info, rv::kBuild);
  v.platformId = ReadLe32(info, rv::kPlatformId);
  v.servicePack = NarrowUtf16Le(info, rv::kServicePack, rv::kServicePackUnits);
  v.suiteMask = ReadLe16(info, rv::kSuiteMask);
  v.productType = info[rv::kProductType];
  return v;
}

std::optional<std::string> WindowsPlatform::RegistryString(const std::string& key,
                                                           const std::string& value) {
  const std::optional<std::string> subKey = LocalMachineSubKey(key);
  if (!subKey) return std::nullopt;
  RegKey opened = 0;
  if (api_.RegOpenKeyExA(kHkeyLocalMachine, *subKey, 0, kKeyRead, &opened) != error::kSuccess) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(kValueRoom, 0);
  std::uint32_t type = 0;
  auto size = static_cast<std::uint32_t>(data.size());
  auto status = api_.RegQueryValueExA(opened, value, &type, data, &size);
  // The query is retried once, only when Windows asks for more room and that room fits under
  // kMaxValueRoom. A larger value fails.
  if (status == static_cast<std::int32_t>(error::kMoreData) && size > data.size() &&
      size <= kMaxValueRoom) {
    data.assign(size, 0);
    status = api_.RegQueryValueExA(opened, value, &type, data, &size);
  }
  // The key is closed before the status is judged, so it is closed on every path after a
  // successful open.
  api_.RegCloseKey(opened);
  if (status != error::kSuccess) return std::nullopt;
  // The data is trimmed to the size Windows reports, never past the buffer.
  data.resize(std::min<std::size_t>(size, data.size()));
  return TextValue(type, data);
}

std::optional<std::tm> WindowsPlatform::LocalTime() {
  std::tm local{};
  // LocalTime64 reports success as zero, and anything else is a failure.
  if (api_.LocalTime64(api_.Time64(), local) != 0) return std::nullopt;
  return local;
}

}  // namespace zentrova::platform::windows
