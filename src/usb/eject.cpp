#include "usb/eject.h"

#include <optional>
#include <thread>

#include "core/text.h"
#include "platform/ascii_case.h"
#include "usb/association.h"
#include "usb/interface_search.h"

namespace zentrova::usb {

namespace {

constexpr char kCaseBit = 0x20;

// The interface class by drive type: removable drives are floppies when
// their DOS device is a floppy device, else disks (also when the DOS
// device cannot be read).
std::optional<platform::InterfaceClass> EjectClass(std::uint32_t driveType,
                                                   const std::optional<std::string>& dosDevice) {
  switch (driveType) {
    case platform::kDriveRemovable:
      return dosDevice && core::Contains(*dosDevice, "\\Floppy") ? platform::InterfaceClass::kFloppy
                                                                 : platform::InterfaceClass::kDisk;
    case platform::kDriveFixed:
      return platform::InterfaceClass::kDisk;
    case platform::kDriveCdrom:
      return platform::InterfaceClass::kCdrom;
    default:
      return std::nullopt;
  }
}

std::optional<std::uint32_t> DriveDeviceNumber(platform::Platform& platform, char letter) {
  const platform::Handle handle =
      platform.Open(std::string("\\\\.\\") + letter + ":", platform::Access::kNone);
  if (handle == platform::kInvalidHandle) return std::nullopt;
  const auto number = platform.GetDeviceNumber(handle);
  platform.Close(handle);
  if (!number) return std::nullopt;
  return number->deviceNumber;
}

// A USB device instance: "USB\VID_...". A root hub ("USB\ROOT_HUB...")
// is none.
bool IsUsbDevice(const std::string& instanceId) {
  constexpr std::string_view kPrefix = "USB\\VID_";
  return platform::StartsWithIgnoringAsciiCase(instanceId, kPrefix);
}

// Removal policies that say the system lets the device go at any time.
bool IsRemovablePolicy(std::uint32_t policy) {
  return policy == kRemovalExpectOrderly || policy == kRemovalExpectSurprise;
}

}  // namespace

std::optional<std::string> EjectTarget(platform::Platform& platform, char letter) {
  letter = static_cast<char>(letter & ~kCaseBit);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const auto number = DriveDeviceNumber(platform, letter);
  if (!number) return std::nullopt;

  const std::uint32_t driveType = platform.GetDriveType(std::string(1, letter) + ":\\");
  const auto dosDevice = platform.DosDeviceName(std::string(1, letter) + ":");
  const auto cls = EjectClass(driveType, dosDevice);
  if (!cls) return std::nullopt;

  const auto disk = FindInterfaceInstance(
      platform, *cls, [&](const platform::DeviceNumber& n) { return n.deviceNumber == *number; },
      kEjectMaxDetailSize);
  if (!disk) return std::nullopt;
  // A disk on USB goes with its own USB device; only the disk's immediate
  // parent can be that device, never a hub or controller further up.
  if (const auto parent = platform.Parent(*disk); parent && IsUsbDevice(*parent)) return parent;
  const auto policy = platform.RemovalPolicy(*disk);
  if (policy && IsRemovablePolicy(*policy)) return disk;
  return std::nullopt;
}

void SleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

int EjectDrive(platform::Platform& platform, char letter, const core::Diagnostics& diagnostics,
               const Wait& wait) {
  const auto target = EjectTarget(platform, letter);
  if (!target) return kNotEjected;
  diagnostics.Write("Eject " + *target + "\n");
  for (int attempt = 0; attempt < kEjectAttempts; ++attempt) {
    if (platform.RequestEject(*target) == platform::EjectOutcome::kEjected) {
      diagnostics.Write("Success\n\n");
      return kEjected;
    }
    wait(kEjectRetryDelay);
  }
  return kNotEjected;
}

}  // namespace zentrova::usb
