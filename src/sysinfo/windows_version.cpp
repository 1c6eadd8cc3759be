/*
 * Composes the operating system's display name from whichever source answers first: the platform's
 * own name, then the kernel's version record when it reports the NT platform, then the extended
 * record, then the plain one. A composed NT name is a base name, an edition and extra text, each
 * ending in a blank when not empty. The edition comes from the record's product type and suite
 * bits, or from the registry when only the plain record could be read.
 */
#include "sysinfo/windows_version.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text.h"
#include "platform/ascii_case.h"

namespace zentrova::sysinfo {

namespace {

// Platform IDs of the version record.
constexpr std::uint32_t kPlatformWin32s = 0;
constexpr std::uint32_t kPlatformWindows9x = 1;
constexpr std::uint32_t kPlatformNt = 2;

// Product types and suite bits of the extended record.
constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint8_t kDomainController = 2;
constexpr std::uint8_t kServer = 3;
constexpr std::uint16_t kSuiteEnterprise = 0x0002;
constexpr std::uint16_t kSuiteDataCenter = 0x0080;
constexpr std::uint16_t kSuitePersonal = 0x0200;

// Builds of version 10.0 that start a new name.
constexpr std::uint32_t kFirstWindows11Build = 22000;
constexpr std::uint32_t kFirstServer2019Build = 17763;
constexpr std::uint32_t kFirstServer2022Build = 20348;
constexpr std::uint32_t kFirstServer2025Build = 26100;

constexpr const char* kProductOptionsKey =
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kProductTypeValue = "ProductType";

// The second character of the service pack text, or none.
char ServicePackMark(const platform::OsVersion& v) {
  // For a service pack text such as " C" the mark is 'C', which Windows9xName reads as 95 OSR2.
  return v.servicePack.size() >= 2 ? v.servicePack[1] : '\0';
}

std::string Windows9xName(const platform::OsVersion& v) {
  if (v.major != 4) return {};
  switch (v.minor) {
    case 0: {
      const char mark = ServicePackMark(v);
      return mark == 'C' || mark == 'B' ? "Microsoft Windows 95 OSR2 " : "Microsoft Windows 95 ";
    }
    case 10:
      return ServicePackMark(v) == 'A' ? "Microsoft Windows 98 SE " : "Microsoft Windows 98 ";
    case 90:
      return "Microsoft Windows Me ";
    default:
      return {};
  }
}

std::string NtName(const platform::OsVersion& v) {
  const bool workstation = v.productType == kWorkstation;
  // Versions 4 and below are all named NT; NtExtraText then adds the version numbers.
  if (v.major <= 4) return "Microsoft Windows NT ";
  if (v.major == 5) {
    switch (v.minor) {
      case 0:
        return "Microsoft Windows 2000 ";
      case 1:
        return "Microsoft Windows XP ";
      case 2:
        return "Windows Server 2003 ";
      default:
        return "Windows Unknown ";
    }
  }
  if (v.major == 6) {
    switch (v.minor) {
      case 0:
        return workstation ? "Windows Vista " : "Windows Server 2008 ";
      case 1:
        return workstation ? "Windows 7 " : "Windows Server 2008 R2 ";
      case 2:
        // A 6.2 server gets its name only from LaterNtName, from the kernel's record.
        return workstation ? "Windows 8 " : "Windows Unknown ";
      default:
        return "Windows Unknown ";
    }
  }
  return "Windows Unknown ";
}

// The names of the versions after 6.2 workstation, which only the kernel's
// own record tells apart; nothing for a version without such a name.
std::optional<std::string> LaterNtName(const platform::OsVersion& v) {
  const bool workstation = v.productType == kWorkstation;
  if (v.major == 6 && v.minor == 2 && !workstation) return "Windows Server 2012 ";
  if (v.major == 6 && v.minor == 3) return workstation ? "Windows 8.1 " : "Windows Server 2012 R2 ";
  if (v.major != 10 || v.minor != 0) return std::nullopt;
  // Builds are checked from the highest threshold down, so a server with build 20348 gives Server
  // 2022 and 17763 gives 2019; a server build below 17763 is named 2016.
  if (workstation) return v.build >= kFirstWindows11Build ? "Windows 11 " : "Windows 10 ";
  if (v.build >= kFirstServer2025Build) return "Windows Server 2025 ";
  if (v.build >= kFirstServer2022Build) return "Windows Server 2022 ";
  if (v.build >= kFirstServer2019Build) return "Windows Server 2019 ";
  return "Windows Server 2016 ";
}

std::string EditionFromRecord(const platform::OsVersion& v) {
  switch (v.productType) {
    case kWorkstation:
      return v.suiteMask & kSuitePersonal ? "Personal " : "Professional ";
    case kServer:
      // DataCenter is checked before Enterprise, so a mask with both bits gives DataCenter Server.
      if (v.suiteMask & kSuiteDataCenter) return "DataCenter Server ";
      if (v.suiteMask & kSuiteEnterprise) return "Advanced Server ";
      return "Server ";
    // A domain controller and any unknown product type get no edition text.
    case kDomainController:
    default:
      return {};
  }
}

std::string EditionFromRegistry(platform::SystemInfo& system) {
  const std::string productType =
      system.RegistryString(kProductOptionsKey, kProductTypeValue).value_or("");
  std::string edition;
  if (platform::EqualsIgnoringAsciiCase(productType, "WINNT")) edition += "Professional ";
  if (platform::EqualsIgnoringAsciiCase(productType, "LANMANNT")) edition += "Server ";
  if (platform::EqualsIgnoringAsciiCase(productType, "SERVERNT")) edition += "Advanced Server ";
  return edition;
}

std::string NtExtraText(const platform::OsVersion& v) {
  if (v.major <= 4) {
    // For NT 4.0 with "Service Pack 6" this gives "version 4.0 Service Pack 6".
    return core::Format("version %u.%u %s", v.major, v.minor, v.servicePack.c_str());
  }
  return v.servicePack;
}

// The name from the kernel's own record. The versions the table names keep
// their table name as it is; a later name loses the blank that would end
// it when no service pack text follows.
std::string ActualName(const platform::OsVersion& v) {
  const std::optional<std::string> later = LaterNtName(v);
  const std::string name = later.value_or(NtName(v)) + EditionFromRecord(v) + NtExtraText(v);
  // Traced: 10.0 build 19045, workstation, no personal bit and an empty service pack give "Windows
  // 10 Professional ", which loses its last blank.
  if (later && name.ends_with(' ')) return name.substr(0, name.size() - 1);
  return name;
}

}  // namespace

std::string GetWindowsVersionName(platform::SystemInfo& system) {
  if (std::optional<std::string> native = system.NativeOsName()) return *native;

  if (std::optional<platform::OsVersion> actual = system.VersionActual();
      actual && actual->platformId == kPlatformNt) {
    return ActualName(*actual);
  }

  bool extended = true;
  std::optional<platform::OsVersion> record = system.VersionExtended();
  if (!record) {
    extended = false;
    record = system.VersionPlain();
  }
  if (!record) return {};

  const platform::OsVersion& v = *record;
  switch (v.platformId) {
    case kPlatformWin32s:
      return " Microsoft Win32s ";
    case kPlatformWindows9x:
      return Windows9xName(v);
    case kPlatformNt: {
      // Only the extended record carries product type and suite bits, so the plain record takes
      // its edition from the registry.
      const std::string edition = extended ? EditionFromRecord(v) : EditionFromRegistry(system);
      return NtName(v) + edition + NtExtraText(v);
    }
    default:
      return {};
  }
}

}  // namespace zentrova::sysinfo
