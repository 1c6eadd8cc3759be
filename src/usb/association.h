#pragma once
// Drive-to-device association: finds the disk device that carries a drive
// letter (matching device numbers through the interface classes), reads
// its class and friendly name, and climbs to its parent (and, when the
// parent is not a storage controller, its grandparent) for the VID, PID
// and the controller's instance ID. Writes into the current row:
//   16 class name, 7 friendly name, 45 parent (or grandparent) ID,
//   1 and 2 VID and PID from the parent's ID, 3 the serial number (only
//   with the serial number step).

#include <cstdint>
#include <optional>

#include "core/core_state.h"
#include "platform/platform.h"

namespace zentrova::usb {

// Device types of the device-number answer.
// The floppy flag of the volume's device characteristics.
inline constexpr std::uint32_t kFloppyDiskette = 0x4;

// Removal policies that let the serial number be taken.
inline constexpr std::uint32_t kRemovalExpectOrderly = 2;
inline constexpr std::uint32_t kRemovalExpectSurprise = 3;

// The interface class of a drive's identity: CD-ROM for CD-ROM and DVD
// devices; for disks floppy or disk by the characteristics, none when they
// cannot be read; none for any other type.
std::optional<platform::InterfaceClass> AssociationClass(
    std::uint32_t deviceType, const std::optional<std::uint32_t>& characteristics);

// `knownNumber` is the drive's device number as the scan read it; it
// stands when the association's own request fails.
void AssociateDrive(core::CoreState& state, platform::Platform& platform,
                    platform::Handle queryHandle, std::uint32_t knownNumber, bool serialNumberStep);

}  // namespace zentrova::usb
