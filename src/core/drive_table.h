#pragma once
// The drive information table: 100 rows of 50 texts. A row stands for one
// drive letter; its index is the letter's character code (row 69 is E).
// Field 0 holds the letter; a row is in use when field 0 is not empty.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/row_device.h"

namespace zentrova::core {

// Symbolic names of the field numbers. Fields 19, 23 to 29, 39 and 46 to 49
// have no writer and stay empty.
enum Field : std::size_t {
  DriveLetter = 0,
  VidText = 1,
  PidText = 2,
  SerialNumber = 3,
  ProductString = 4,
  RevisionString = 5,
  VendorString = 6,
  FriendlyName = 7,
  MaxPower = 8,
  ControllerVendor = 9,
  ControllerModel = 10,
  ControllerFirmware = 11,
  FirmwareDate = 12,
  FlashId = 13,
  MpInfo = 14,
  VolumeSizeMb = 15,
  DeviceClass = 16,
  FlashVendorLine = 17,
  CapacityMb = 18,
  UnusedField19 = 19,
  FlashCount1 = 20,
  FlashCount2 = 21,
  UsbVersion = 22,
  UnusedField25 = 25,
  PowerCycles = 30,
  PowerOnHours = 31,
  Temperature = 32,
  BadBlocks = 33,
  EraseCount = 34,
  SsdFirmware = 35,
  SataGeneration = 36,
  HostReadsGb = 37,
  HostWritesGb = 38,
  PartitionOffset = 40,
  FileSystem = 41,
  BootFlag = 42,
  SsdServiceText = 43,
  AtaFeatures = 44,
  ControllerInstanceId = 45,
};

inline constexpr std::size_t kRowCount = 100;
inline constexpr std::size_t kFieldCount = 50;

using Row = std::array<std::string, kFieldCount>;

class DriveTable {
 public:
  Row& row(std::size_t index) { return rows_.at(index); }
  const Row& row(std::size_t index) const { return rows_.at(index); }
  // The device facts of a row; emptied with the row.
  RowDevice& device(std::size_t index) { return devices_.at(index); }
  const RowDevice& device(std::size_t index) const { return devices_.at(index); }

  // The row the scan is working on (the current row index).
  std::size_t currentIndex() const { return current_; }
  void setCurrentIndex(std::size_t index) { current_ = index % kRowCount; }
  Row& current() { return rows_[current_]; }
  RowDevice& currentDevice() { return devices_[current_]; }

  // Sets all 50 fields of a row to the empty text and forgets its device.
  void EmptyRow(std::size_t index);

  // The first row whose field 0 is the one-character text of the letter.
  std::optional<std::size_t> FindLetter(char letter) const;

  static bool InUse(const Row& row) { return !row[DriveLetter].empty(); }
  // The row index of a drive letter: its character code.
  static std::size_t IndexOf(char letter) { return static_cast<unsigned char>(letter) % kRowCount; }

 private:
  std::array<Row, kRowCount> rows_{};
  std::array<RowDevice, kRowCount> devices_{};
  std::size_t current_ = 0;
};

}  // namespace zentrova::core
