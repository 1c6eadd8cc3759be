#pragma once
// The built-in list of USB disk bridges, used when the system has no drive
// database: the bridges the tool has met and the makers' IDs and revisions
// that tell an NVMe bridge from a SATA adapter, written as USB entries of
// a drive database (drive_database.h) and read by the same reader.

#include <string_view>

namespace zentrova::usb {

std::string_view KnownBridgesText();

}  // namespace zentrova::usb
