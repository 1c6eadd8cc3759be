/*
 * Builds the JSON array of devices, one object per letter whose row names that letter. DevicesJson
 * walks A to Z and hands each index to DeviceJson. DeviceJson gathers every letter sharing the
 * device through LettersOfDevice, then the volumes and partitions of those letters. It adds
 * identity and capacity from device_capacity and device_parts_json, and the USB, controller,
 * flash, NVMe, SATA and health parts. Each object's "report" starts null; AddDeviceReports fills
 * it afterwards by matching the object's "letter" key, so it must run on the array DevicesJson
 * returned.
 */
#include "app/device_json.h"

#include <vector>

#include "app/device_capacity.h"
#include "app/device_parts_json.h"
#include "app/health_json.h"
#include "app/text_output.h"
#include "ui/drive_kind.h"

namespace zentrova::app {

using nlohmann::json;

namespace {

// The storage bus names, by the bus type number of the storage
// descriptor.
constexpr const char* kBusNames[] = {
    "unknown",
    "scsi",
    "atapi",
    "ata",
    "ieee1394",
    "ssa",
    "fibre-channel",
    "usb",
    "raid",
    "iscsi",
    "sas",
    "sata",
    "sd",
    "mmc",
    "virtual",
    "virtual",
    "spaces",
    "nvme",
    "storage-class-memory",
    "ufs",
};

// Null when the scan learned no device facts; bus number 17 gives "nvme", and any number from 20
// up, past the table, gives "other".
json BusJson(const core::RowDevice& device) {
  if (!device.known) return nullptr;
  if (device.busType < std::size(kBusNames)) return kBusNames[device.busType];
  return "other";
}

// The letters in use whose rows stand for the same device as the row.
std::vector<char> LettersOfDevice(const core::DriveTable& table, std::size_t index) {
  const core::RowDevice& device = table.device(index);
  std::vector<char> letters;
  // Every letter is scanned, not only those after `index`, so each device object lists all its
  // letters in alphabetical order, its own included.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t other = core::DriveTable::IndexOf(letter);
    if (!core::DriveTable::InUse(table.row(other))) continue;
    const core::RowDevice& d = table.device(other);
    // A row always matches itself; another row matches only when both have known facts and equal
    // keys, and a key whose device type is zero matches no other row.
    const bool same = other == index || (device.known && d.known && device.key.deviceType != 0 &&
                                         d.key == device.key);
    if (same) letters.push_back(letter);
  }
  return letters;
}

// `field` selects which text of the VolumePlace to read: node, diskNode or mountPoint. A letter
// missing from `places`, or an empty text, gives null.
json PlaceText(const VolumePlaces& places, char letter, std::string VolumePlace::*field) {
  const auto it = places.find(letter);
  if (it == places.end() || (it->second.*field).empty()) return nullptr;
  return it->second.*field;
}

json VolumesJson(const ui::AppState& state, const std::vector<char>& letters,
                 const VolumePlaces& places) {
  json volumes = json::array();
  for (char letter : letters) {
    const core::RowDevice& d = state.core.table.device(core::DriveTable::IndexOf(letter));
    // "capacityBytes" is null when the system gave no volume size for that letter.
    volumes.push_back({{"letter", std::string(1, letter)},
                       {"node", PlaceText(places, letter, &VolumePlace::node)},
                       {"mountPoint", PlaceText(places, letter, &VolumePlace::mountPoint)},
                       {"capacityBytes", d.volumeBytes ? json(*d.volumeBytes) : json(nullptr)}});
  }
  return volumes;
}

json PartitionsJson(const ui::AppState& state, const std::vector<char>& letters) {
  json partitions = json::array();
  for (char letter : letters) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    const core::Row& row = state.core.table.row(index);
    const core::RowDevice& d = state.core.table.device(index);
    const std::string& boot = row[core::BootFlag];
    // "bootable" is null when the boot flag text is empty, true for exactly "OK", and false for
    // any other text.
    partitions.push_back(
        {{"letter", std::string(1, letter)},
         {"offsetBytes", d.partitionOffsetBytes ? json(*d.partitionOffsetBytes) : json(nullptr)},
         {"fileSystem", OptionalText(row[core::FileSystem])},
         {"bootable", boot.empty() ? json(nullptr) : json(boot == "OK")},
         {"alignment", OptionalText(row[core::PartitionOffset])}});
  }
  return partitions;
}

json DeviceJson(const ui::AppState& state, std::size_t index, const VolumePlaces& places) {
  const core::Row& row = state.core.table.row(index);
  // The letter is the first character of the row's letter text; DevicesJson calls this only for
  // rows whose letter text equals their one-character letter.
  const char letter = row[core::DriveLetter][0];
  const std::vector<char> letters = LettersOfDevice(state.core.table, index);
  const DeviceIdentity identity = IdentityOf(state, index);
  json j;
  j["letter"] = std::string(1, letter);
  j["letters"] = json::array();
  for (char l : letters) j["letters"].push_back(std::string(1, l));
  j["volumes"] = VolumesJson(state, letters, places);
  j["node"] = PlaceText(places, letter, &VolumePlace::diskNode);
  j["kind"] = std::string(ui::KindName(ui::KindOfDrive(state, index)));
  j["bus"] = BusJson(state.core.table.device(index));
  j["model"] = identity.model;
  j["serial"] = identity.serial;
  j["firmware"] = identity.firmware;
  const auto capacity = CapacityOf(state, index);
  j["capacityBytes"] = capacity ? json(capacity->bytes) : json(nullptr);
  j["capacitySource"] = capacity ? json(CapacitySourceName(capacity->source)) : json(nullptr);
  j["partitions"] = PartitionsJson(state, letters);
  j["alignment"] = OptionalText(row[core::PartitionOffset]);
  j["usb"] = UsbJson(state, row);
  j["controller"] = ControllerJson(row);
  j["flash"] = FlashJson(row);
  j["nvme"] = NvmeJson(state, index);
  j["sata"] = SataJson(state, index);
  j["health"] = HealthJson(state, index);
  // Set to null so every object carries the key; it stays null when no report exists for the
  // letter.
  j["report"] = nullptr;
  return j;
}

}  // namespace

json DevicesJson(const ui::AppState& state, const VolumePlaces& places) {
  json devices = json::array();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    const core::Row& row = state.core.table.row(index);
    // A row counts when its letter column holds exactly this letter; any other row, an empty one
    // included, is skipped.
    if (row[core::DriveLetter] != std::string(1, letter)) continue;
    devices.push_back(DeviceJson(state, index, places));
  }
  return devices;
}

void AddDeviceReports(json& devices, const std::map<char, std::string>& reports) {
  for (json& device : devices) {
    // The "letter" key holds a one-character string whose character is the map key; a letter with
    // no entry keeps its null report.
    const std::string letter = device["letter"];
    const auto it = reports.find(letter[0]);
    if (it != reports.end()) device["report"] = TerminalText(it->second);
  }
}

}  // namespace zentrova::app
