/*
 * Builds the drive geometry and partition information that the other OS reports, from a disk's
 * size and sector size. The geometry uses conventional heads and sectors per track, with the
 * cylinder count found by division. The partition fields hold byte offsets plus a count of hidden
 * sectors.
 */
#include "platform/linux/geometry.h"

namespace zentrova::platform::linux_backend {

namespace {
constexpr std::uint32_t kDiskHeads = 255;
constexpr std::uint32_t kDiskSectorsPerTrack = 63;
constexpr std::uint32_t kOpticalHeads = 64;
constexpr std::uint32_t kOpticalSectorsPerTrack = 32;
constexpr std::uint32_t kOpticalSectorBytes = 2048;
}  // namespace

std::optional<DiskGeometry> ConventionalGeometry(std::uint64_t sizeBytes,
                                                 std::uint32_t bytesPerSector, bool removable,
                                                 bool optical) {
  if (sizeBytes == 0) return std::nullopt;
  DiskGeometry g;
  // Optical media always use 2048-byte sectors; a disk that reports a sector size of 0 falls back
  // to 512.
  g.bytesPerSector = optical ? kOpticalSectorBytes : (bytesPerSector ? bytesPerSector : 512);
  g.tracksPerCylinder = optical ? kOpticalHeads : kDiskHeads;
  g.sectorsPerTrack = optical ? kOpticalSectorsPerTrack : kDiskSectorsPerTrack;
  g.mediaType = removable || optical ? kMediaRemovable : kMediaFixed;
  const std::uint64_t cylinderBytes =
      std::uint64_t{g.bytesPerSector} * g.tracksPerCylinder * g.sectorsPerTrack;
  // Cylinders round down, so a partial cylinder at the end is dropped: 16,000,000,000 bytes / (512
  // * 255 * 63 = 8,225,280) gives 1945.
  g.cylinders = static_cast<std::int64_t>(sizeBytes / cylinderBytes);
  return g;
}

PartitionInformation MakePartitionInformation(std::uint64_t startBytes, std::uint64_t lengthBytes,
                                              std::uint32_t bytesPerSector, std::uint32_t number,
                                              std::uint8_t type, bool bootable) {
  PartitionInformation p;
  p.startingOffset = static_cast<std::int64_t>(startBytes);
  p.partitionLength = static_cast<std::int64_t>(lengthBytes);
  p.hiddenSectors =
      static_cast<std::uint32_t>(startBytes / (bytesPerSector ? bytesPerSector : 512));
  p.partitionNumber = number;
  p.partitionType = type;
  p.bootIndicator = bootable ? 1 : 0;
  p.recognizedPartition = 1;
  p.rewritePartition = 0;
  return p;
}

}  // namespace zentrova::platform::linux_backend
