#include "ata/grouping.h"

#include <cstdlib>

#include "core/text.h"

namespace zentrova::ata {

namespace {

constexpr double kBytesPerMb = 1048576.0;

bool SameDevice(const core::Row& a, const core::Row& b) {
  return a[core::VidText] == b[core::VidText] && a[core::PidText] == b[core::PidText] &&
         a[core::SerialNumber] == b[core::SerialNumber];
}

// Field 15 of every letter with a VID text is its volume size, and field
// 18 a copy of it.
void ReadVolumeSizes(core::DriveTable& table, platform::Storage& storage) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    core::Row& row = table.row(core::DriveTable::IndexOf(letter));
    if (row[core::VidText].empty()) continue;
    const double mb = GetVolumeTotalMb(storage, row[core::DriveLetter] + ":");
    row[core::VolumeSizeMb] = core::Format("%.0f", mb);
    row[core::CapacityMb] = row[core::VolumeSizeMb];
  }
}

// Field 18 of a row that shares its device with other rows becomes the
// device's total. (The total is written once, after the loop: the field is
// read by nothing inside it, so this equals rewriting it at every match.)
void SumOverDevice(core::DriveTable& table, std::size_t i) {
  core::Row& row = table.row(i);
  double total = 0;
  bool matched = false;
  for (std::size_t j = 0; j < core::kRowCount; ++j) {
    if (j == i || !SameDevice(row, table.row(j))) continue;
    core::Row& other = table.row(j);
    if (row[core::DeviceClass] == "DiskDrive")
      other[core::PartitionOffset] = row[core::PartitionOffset];
    const double size = static_cast<double>(LeadingInteger(other[core::VolumeSizeMb]));
    total = total == 0 ? LeadingInteger(row[core::VolumeSizeMb]) + size : total + size;
    matched = true;
  }
  if (matched) row[core::CapacityMb] = core::Format("%.0f", total);
}

}  // namespace

double GetVolumeTotalMb(platform::Storage& storage, const std::string& root) {
  const auto bytes = storage.VolumeTotalBytes(root);
  return bytes ? static_cast<double>(*bytes) / kBytesPerMb : 0.0;
}

long LeadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

void GroupDriveRows(core::DriveTable& table, platform::Storage& storage) {
  ReadVolumeSizes(table, storage);
  for (std::size_t i = 0; i < core::kRowCount; ++i) SumOverDevice(table, i);
}

}  // namespace zentrova::ata
