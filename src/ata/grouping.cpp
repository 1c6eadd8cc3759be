#include "ata/grouping.h"

#include <cstdlib>

#include "core/text.h"
#include "platform/device_type.h"
#include "platform/storage_descriptor.h"

namespace zentrova::ata {

namespace {

constexpr double kBytesPerMb = 1048576.0;

// Rows of one device: the same VID, PID and serial number texts. Without a
// serial number the identity texts cannot tell two disks of one model
// apart, so the device numbers must agree as well.
bool SameDevice(const core::DriveTable& table, std::size_t i, std::size_t j) {
  const core::Row& a = table.row(i);
  const core::Row& b = table.row(j);
  if (a[core::VidText] != b[core::VidText] || a[core::PidText] != b[core::PidText] ||
      a[core::SerialNumber] != b[core::SerialNumber]) {
    return false;
  }
  return !a[core::SerialNumber].empty() || table.device(i).key == table.device(j).key;
}

// A row whose capacity the grouping reads: one with a VID text, or a disk
// on a bus other than USB (whose VID text stays empty).
bool HasVolumeSize(const core::DriveTable& table, std::size_t i) {
  const core::RowDevice& device = table.device(i);
  return !table.row(i)[core::VidText].empty() ||
         (device.known && device.busType != platform::storage_descriptor::kBusUsb &&
          device.key.deviceType == platform::device_type::kDisk);
}

// Field 15 of every letter with a VID text (or of a disk on another bus)
// is its volume size, and field 18 a copy of it.
void ReadVolumeSizes(core::DriveTable& table, platform::Storage& storage) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    core::Row& row = table.row(index);
    if (!HasVolumeSize(table, index)) continue;
    const auto bytes = storage.VolumeTotalBytes(row[core::DriveLetter] + ":");
    table.device(index).volumeBytes = bytes;
    const double mb = bytes ? static_cast<double>(*bytes) / kBytesPerMb : 0.0;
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
    if (j == i || !SameDevice(table, i, j)) continue;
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
