/*
 * Fills the current row with a volume's partition alignment, file system and boot flag, then opens
 * the physical drive to add its capacity and length. InspectPartition runs the partition part
 * first and the capacity part second. The capacity part runs even when the volume's geometry or
 * partition query fails. When the ATA category is dumped, the partition start, type and boot
 * indicator also go to the command log.
 */
#include "ata/partition.h"

#include "core/text.h"

namespace zentrova::ata {

namespace {

// A start from sector 1 to 7 is never reported; sector 0 is reported separately as "0 KB".
constexpr std::int64_t kAlignedFromSector = 8;
constexpr std::int64_t kAlignmentKb = 4;
constexpr int kMbShift = 20;

// Start sector is the byte offset divided by the sector size: offset 1048576 with 512-byte sectors
// gives sector 2048. A zero sector size gives none instead of dividing by zero.
std::optional<std::int64_t> StartSector(const platform::DiskGeometry& g,
                                        const platform::PartitionInformation& p) {
  if (g.bytesPerSector == 0) return std::nullopt;
  return p.startingOffset / static_cast<std::int64_t>(g.bytesPerSector);
}

void PartitionSteps(core::CoreState& state, platform::Storage& storage,
                    platform::Handle volumeHandle, char letter) {
  const auto geometry = storage.DriveGeometry(volumeHandle);
  // If either query fails, no partition field is written and nothing is logged; the capacity step
  // still runs.
  if (!geometry) return;
  const auto partition = storage.PartitionInfo(volumeHandle);
  if (!partition) return;
  const bool dumping = state.switches.DumpEnabled(core::kAtaCategory);
  if (dumping) {
    // An unknown start sector logs as 0.
    state.commandLog.Set(core::Format(
        "\r\nlPartBegin: %lld for %c:\r\n",
        static_cast<long long>(StartSector(*geometry, *partition).value_or(0)), letter));
    state.commandLog.Write(state.logFile);
  }
  core::Row& row = state.table.current();
  // The raw offset is stored even when AlignmentText gives no text.
  state.table.currentDevice().partitionOffsetBytes = partition->startingOffset;
  if (auto alignment = AlignmentText(*geometry, *partition))
    row[core::PartitionOffset] = *alignment;
  // Queries the root path of the letter, such as "C:\". An unknown file system writes an empty
  // string over the field.
  row[core::FileSystem] = storage.FileSystemName(std::string(1, letter) + ":\\").value_or("");
  // Only an indicator of exactly 1 counts as bootable.
  row[core::BootFlag] = partition->bootIndicator == 1 ? "OK" : "no";
  if (dumping) {
    // Clears the start-sector text already written, so the file gets only the two new lines.
    state.commandLog.Empty();
    state.commandLog.Append(
        core::Format("PartitionType: %d for %c:\r\n", partition->partitionType, letter));
    state.commandLog.Append(
        core::Format("BootIndicator: %d for %c:\r\n", partition->bootIndicator, letter));
    state.commandLog.Write(state.logFile);
  }
}

void CapacityStep(core::DriveTable& table, platform::Storage& storage,
                  std::uint32_t physicalDrive) {
  // Opened without read or write access, for queries only. A failed open leaves capacity and
  // length as they were.
  const platform::Handle disk =
      storage.Open(core::Format("\\\\.\\PHYSICALDRIVE%u", physicalDrive), platform::Access::kNone);
  if (disk == platform::kInvalidHandle) return;
  if (const auto geometry = storage.DriveGeometry(disk)) {
    table.current()[core::CapacityMb] =
        core::Format("%lld", static_cast<long long>(CapacityMb(*geometry)));
  }
  // The length is recorded even when the geometry query failed.
  table.currentDevice().lengthBytes = storage.DiskLengthBytes(disk);
  storage.Close(disk);
}

}  // namespace

// Sector 2048 with 512-byte sectors: 2048*512/1024 = 1024 KB, a multiple of 4, so "1024 KB".
// Sector 63: 31 KB after integer division, not a multiple of 4, so none.
std::optional<std::string> AlignmentText(const platform::DiskGeometry& geometry,
                                         const platform::PartitionInformation& partition) {
  const auto sector = StartSector(geometry, partition);
  if (!sector) return std::nullopt;
  if (*sector == 0) return "0 KB";
  if (*sector < kAlignedFromSector) return std::nullopt;
  const std::int64_t kb = static_cast<std::int64_t>(geometry.bytesPerSector) * *sector / 1024;
  if (kb % kAlignmentKb != 0) return std::nullopt;
  return core::Format("%lld KB", static_cast<long long>(kb));
}

// Example: 1024 cylinders, 255 tracks, 63 sectors and 512 bytes give 8422686720 bytes, which is
// 8032 MB after the 20-bit shift truncates.
std::int64_t CapacityMb(const platform::DiskGeometry& g) {
  // Wrapping unsigned arithmetic: a bogus geometry cannot overflow a signed
  // value; real geometries give the same product either way.
  const std::uint64_t bytes = static_cast<std::uint64_t>(g.cylinders) * g.tracksPerCylinder *
                              g.sectorsPerTrack * g.bytesPerSector;
  return static_cast<std::int64_t>(bytes) >> kMbShift;
}

void InspectPartition(core::CoreState& state, platform::Storage& storage,
                      platform::Handle volumeHandle, char letter, std::uint32_t physicalDrive) {
  PartitionSteps(state, storage, volumeHandle, letter);
  CapacityStep(state.table, storage, physicalDrive);
}

}  // namespace zentrova::ata
