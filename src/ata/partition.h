#pragma once
// Partition layout and alignment: where the drive's partition starts (and
// whether on a 4 KB boundary), the volume's file system, the boot flag,
// and the physical disk's capacity. Writes into the current row:
//   40 "<start in KB> KB" when the start is a whole multiple of 4 KB at
//      sector 8 or later, "0 KB" at sector 0, else nothing;
//   41 the file system name; 42 "OK" for a bootable partition, else "no";
//   18 the capacity in MB from the physical drive's geometry;
// and beside the row the disk's length as the system answers it.

#include <cstdint>
#include <optional>

#include "core/core_state.h"
#include "platform/platform.h"

namespace zentrova::ata {

// Field 40 for a partition start: the alignment text, or none when the
// field is not written. A geometry without a sector size has no start.
std::optional<std::string> AlignmentText(const platform::DiskGeometry& geometry,
                                         const platform::PartitionInformation& partition);

// Cylinders x tracks x sectors x bytes per sector, in MB (shifted right by
// 20 bits).
std::int64_t CapacityMb(const platform::DiskGeometry& geometry);

void InspectPartition(core::CoreState& state, platform::Storage& storage,
                      platform::Handle volumeHandle, char letter, std::uint32_t physicalDrive);

}  // namespace zentrova::ata
