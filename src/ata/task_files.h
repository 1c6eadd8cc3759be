#pragma once
// The task files of the standard ATA commands the inspections send, as
// the ATA request carries them: features, sector count, LBA low, LBA mid,
// LBA high, device, command.

#include "ata/ata_command.h"

namespace zentrova::ata {

inline constexpr TaskFile kIdentifyDevice{0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xEC};
inline constexpr TaskFile kSmartReadData{0xD0, 0x01, 0x01, 0x4F, 0xC2, 0xB0, 0xB0};
inline constexpr TaskFile kSmartReadThresholds{0xD1, 0x01, 0x01, 0x4F, 0xC2, 0xB0, 0xB0};

}  // namespace zentrova::ata
