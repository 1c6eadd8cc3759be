#include "core/drive_table.h"

namespace zentrova::core {

std::string_view FieldName(std::size_t field) {
  static constexpr std::string_view kNames[kFieldCount] = {"DriveLetter",
                                                           "VidText",
                                                           "PidText",
                                                           "SerialNumber",
                                                           "ProductString",
                                                           "RevisionString",
                                                           "VendorString",
                                                           "FriendlyName",
                                                           "MaxPower",
                                                           "ControllerVendor",
                                                           "ControllerModel",
                                                           "ControllerFirmware",
                                                           "FirmwareDate",
                                                           "FlashId",
                                                           "MpInfo",
                                                           "VolumeSizeMb",
                                                           "DeviceClass",
                                                           "FlashVendorLine",
                                                           "CapacityMb",
                                                           "",
                                                           "FlashCount1",
                                                           "FlashCount2",
                                                           "UsbVersion",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "PowerCycles",
                                                           "PowerOnHours",
                                                           "Temperature",
                                                           "BadBlocks",
                                                           "EraseCount",
                                                           "SsdFirmware",
                                                           "SataGeneration",
                                                           "HostReadsGb",
                                                           "HostWritesGb",
                                                           "",
                                                           "PartitionOffset",
                                                           "FileSystem",
                                                           "BootFlag",
                                                           "SsdServiceText",
                                                           "AtaFeatures",
                                                           "ControllerInstanceId",
                                                           "",
                                                           "",
                                                           "",
                                                           ""};
  return field < kFieldCount ? kNames[field] : std::string_view();
}

void DriveTable::EmptyRow(std::size_t index) {
  for (std::string& field : rows_.at(index)) field.clear();
  devices_.at(index) = RowDevice{};
}

std::optional<std::size_t> DriveTable::FindLetter(char letter) const {
  const std::string key(1, letter);
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (rows_[i][DriveLetter] == key) return i;
  }
  return std::nullopt;
}

}  // namespace zentrova::core
