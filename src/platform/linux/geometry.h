#pragma once
// Drive geometry and partition information as the other OS reports them
// for a disk of a given size.

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace zentrova::platform::linux_backend {

// MEDIA_TYPE values.
inline constexpr std::uint32_t kMediaRemovable = 11;
inline constexpr std::uint32_t kMediaFixed = 12;

// The conventional 255 x 63 geometry of a disk (optical drives: 64 x 32);
// nothing for a drive without a medium (size 0).
std::optional<DiskGeometry> ConventionalGeometry(std::uint64_t sizeBytes,
                                                 std::uint32_t bytesPerSector, bool removable,
                                                 bool optical);

// The partition information of a volume. Offsets and lengths are bytes;
// `number` 0 stands for a volume without a partition table.
PartitionInformation MakePartitionInformation(std::uint64_t startBytes, std::uint64_t lengthBytes,
                                              std::uint32_t bytesPerSector, std::uint32_t number,
                                              std::uint8_t type, bool bootable);

}  // namespace zentrova::platform::linux_backend
