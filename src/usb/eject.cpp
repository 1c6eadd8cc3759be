#include "usb/eject.h"

#include <optional>
#include <thread>

#include "core/text.h"
#include "usb/interface_search.h"

namespace zentrova::usb {

namespace {

constexpr char kCaseBit = 0x20;

// The interface class by drive type: removable drives are floppies when
// their DOS device is a floppy device, else disks.
std::optional<platform::InterfaceClass> EjectClass(std::uint32_t driveType,
                                                   const std::string& dosDevice) {
  switch (driveType) {
    case platform::kDriveRemovable:
      return core::Contains(dosDevice, "\\Floppy") ? platform::InterfaceClass::kFloppy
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

}  // namespace

void SleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

int EjectDrive(platform::Platform& platform, char letter, const core::Diagnostics& diagnostics,
               const Wait& wait) {
  letter = static_cast<char>(letter & ~kCaseBit);
  if (letter < 'A' || letter > 'Z') return kNotEjected;
  const auto number = DriveDeviceNumber(platform, letter);
  if (!number) return kNotEjected;

  const std::uint32_t driveType = platform.GetDriveType(std::string(1, letter) + ":\\");
  const auto dosDevice = platform.DosDeviceName(std::string(1, letter) + ":");
  if (!dosDevice) return kNotEjected;
  const auto cls = EjectClass(driveType, *dosDevice);
  if (!cls) return kNotEjected;

  const auto disk = FindInterfaceInstance(
      platform, *cls, [&](const platform::DeviceNumber& n) { return n.deviceNumber == *number; },
      kEjectMaxDetailSize);
  if (!disk) return kNotEjected;
  // A disk without a parent leaves nothing to eject.
  const auto parent = platform.Parent(*disk);
  if (!parent) return kNotEjected;

  for (int attempt = 0; attempt < kEjectAttempts; ++attempt) {
    if (platform.RequestEject(*parent) == platform::EjectOutcome::kEjected) {
      diagnostics.Write("Success\n\n");
      return kEjected;
    }
    wait(kEjectRetryDelay);
  }
  return kNotEjected;
}

}  // namespace zentrova::usb
