/*
 * Picks a device's capacity from the scan's state and formats it for the command line. CapacityOf
 * tries three sources in a fixed order and tags the result with the one that answered.
 * CapacityLine looks up a letter's row, asks CapacityOf, and appends the volume's own size when
 * the device facts hold one. Sizes renders decimal and binary units from the same byte count.
 */
#include "app/device_capacity.h"

#include "core/text.h"
#include "nvme/nvme_inspection.h"

namespace zentrova::app {

namespace {

constexpr double kBytesPerGb = 1e9;
constexpr double kBytesPerGib = 1024.0 * 1024.0 * 1024.0;

// "16.0 GB, 14.9 GiB" with the given separator between the two.
std::string Sizes(std::uint64_t bytes, const char* separator) {
  // Worked: 16008609792 bytes gives 16008609792 / 1e9 = 16.0 GB and 16008609792 / 1073741824 =
  // 14.9 GiB, each rounded to one decimal.
  const double b = static_cast<double>(bytes);
  return core::Format("%.1f GB%s%.1f GiB", b / kBytesPerGb, separator, b / kBytesPerGib);
}

}  // namespace

std::optional<DeviceCapacity> CapacityOf(const ui::AppState& state, std::size_t rowIndex) {
  const core::Row& row = state.core.table.row(rowIndex);
  const core::RowDevice& device = state.core.table.device(rowIndex);
  // What the system can reach comes first: it is what lsblk and the disk
  // management show, and what a bridge lets through of the disk behind it.
  if (device.lengthBytes && *device.lengthBytes != 0) {
    return DeviceCapacity{*device.lengthBytes, CapacitySource::kSystem};
  }
  if (const auto* drive = nvme::FindNvmeDrive(state.nvme, row, rowIndex)) {
    // A zero system length falls through to here; a zero namespace size also falls through instead
    // of being reported.
    if (drive->namespaceSize && drive->namespaceSize->Bytes() != 0) {
      return DeviceCapacity{drive->namespaceSize->Bytes(), CapacitySource::kNvmeNamespace};
    }
  }
  // The IDENTIFY size counts only when the row shows a SATA generation text, that is, when the
  // scan reached an ATA disk.
  if (device.identifyBytes && !row[core::SataGeneration].empty()) {
    return DeviceCapacity{*device.identifyBytes, CapacitySource::kAtaIdentify};
  }
  return std::nullopt;
}

const char* CapacitySourceName(CapacitySource source) {
  switch (source) {
    case CapacitySource::kNvmeNamespace:
      return "nvme-namespace";
    case CapacitySource::kAtaIdentify:
      return "ata-identify";
    case CapacitySource::kSystem:
      return "system";
  }
  // Reached only for a value outside the three enumerators, which is reported under the same name
  // as kSystem.
  return "system";
}

std::optional<std::string> CapacityLine(const ui::AppState& state, char letter) {
  const std::size_t index = core::DriveTable::IndexOf(letter);
  // A letter whose row is not in use gives nothing before any capacity lookup.
  if (!core::DriveTable::InUse(state.core.table.row(index))) return std::nullopt;
  const auto capacity = CapacityOf(state, index);
  if (!capacity) return std::nullopt;
  std::string line = core::Format("Device capacity: %llu bytes (%s)",
                                  static_cast<unsigned long long>(capacity->bytes),
                                  Sizes(capacity->bytes, ", ").c_str());
  if (const auto volume = state.core.table.device(index).volumeBytes) {
    // The " (" separator, closed by the ")" in the format below, gives "15.9 GB (14.8 GiB)" for
    // the volume, against "16.0 GB, 14.9 GiB" for the device.
    const std::string gb = Sizes(*volume, " (");
    line += core::Format("; volume %c: %s)", letter, gb.c_str());
  }
  return line;
}

}  // namespace zentrova::app
