#pragma once
// How a whole disk is named and described in the system's vocabulary:
// "\\.\PHYSICALDRIVEn", the model and serial its storage descriptor gives,
// and whether its bus makes it a removable disk (USB or a card reader).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage_descriptor.h"

namespace zentrova::platform {

inline constexpr std::string_view kPhysicalDrivePrefix = "\\\\.\\PHYSICALDRIVE";

// n of "\\.\PHYSICALDRIVEn" (the prefix in any case); nothing for any other
// name or a number beyond 32 bits.
std::optional<std::uint32_t> PhysicalDriveNumber(std::string_view path);

std::string PhysicalDrivePath(std::uint32_t n);

// "vendor product" with the blanks around each and around the whole removed.
std::string DescriptorModel(const StorageDescriptorFields& descriptor);

// The serial number without its surrounding blanks.
std::string DescriptorSerial(const StorageDescriptorFields& descriptor);

// USB, or STORAGE_BUS_TYPE's SD or MMC (a card reader).
bool IsUsbOrCardBus(std::uint32_t busType);

}  // namespace zentrova::platform
