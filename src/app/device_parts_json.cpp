/*
 * Builds the separate JSON parts of a device object from a table row and the scan's NVMe, ATA and
 * USB records. Texts go through OptionalText, which trims, decodes GBK to UTF-8 and turns empty
 * into null, so unknown values come out as null rather than empty strings. IdentityOf chooses
 * whose identity to show: the NVMe drive's, the ATA disk's, or the storage descriptor's. Health
 * numbers come either from the NVMe health log or from the row's texts, parsed back into integers.
 */
#include "app/device_parts_json.h"

#include <limits>

#include "app/usb_record.h"
#include "ata/bridged_disk.h"
#include "ata/identify_data.h"
#include "core/text.h"
#include "flash/decode_flash_id.h"
#include "nvme/nvme_inspection.h"
#include "service/gbk_decode.h"

namespace zentrova::app {

using nlohmann::json;

namespace {

constexpr char kCellTypeMark[] = "Type:";
constexpr std::uint64_t kDataUnitBytes = platform::health_log::kDataUnitBytes;

json NumberOrNull(const std::optional<std::int64_t>& value) {
  return value ? json(*value) : json(nullptr);
}

// The leading decimal number of a table text ("123 times", "45 GB").
std::optional<std::int64_t> LeadingNumber(const std::string& text) {
  const std::string trimmed = core::Trim(text);
  std::size_t end = 0;
  while (end < trimmed.size() && trimmed[end] >= '0' && trimmed[end] <= '9') ++end;
  // More than 18 digits is refused so std::stoll cannot overflow. "123 times" gives 123, " 45 GB"
  // gives 45 after trimming, and "n/a" gives nothing.
  if (end == 0 || end > 18) return std::nullopt;
  return std::stoll(trimmed.substr(0, end));
}

std::uint64_t UnitsToBytes(std::uint64_t units) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Saturates at the largest uint64 instead of wrapping when the unit count times the unit size
  // would overflow.
  return units > kMax / kDataUnitBytes ? kMax : units * kDataUnitBytes;
}

json NvmeHealthJson(const nvme::HealthLog& h) {
  // Only the temperature is optional here; the other log fields are written as they stand.
  const auto celsius = h.TemperatureCelsius();
  return {{"temperatureCelsius", celsius ? json(*celsius) : json(nullptr)},
          {"criticalWarning", h.criticalWarning},
          {"availableSparePercent", h.availableSpare},
          {"availableSpareThresholdPercent", h.spareThreshold},
          {"percentageUsed", h.percentageUsed},
          {"dataReadBytes", UnitsToBytes(h.dataUnitsRead)},
          {"dataWrittenBytes", UnitsToBytes(h.dataUnitsWritten)},
          {"powerCycles", h.powerCycles},
          {"powerOnHours", h.powerOnHours},
          {"unsafeShutdowns", h.unsafeShutdowns},
          {"mediaErrors", h.mediaErrors},
          {"errorLogEntries", h.errorLogEntries}};
}

// The readings the health layout of the disk's SATA generation put into
// the row; a disk read without a layout has none.
json SataHealthJson(const core::Row& row) {
  const std::string& generation = row[core::SataGeneration];
  // Only rows whose generation text is the one for generation 2 or 3 had a health layout; an empty
  // power-cycle text also means no readings, so the result is null.
  const bool layout =
      generation == ata::SataGenerationText("2") || generation == ata::SataGenerationText("3");
  if (!layout || row[core::PowerCycles].empty()) return nullptr;
  return {{"temperatureCelsius", NumberOrNull(LeadingNumber(row[core::Temperature]))},
          {"powerCycles", NumberOrNull(LeadingNumber(row[core::PowerCycles]))},
          {"powerOnHours", NumberOrNull(LeadingNumber(row[core::PowerOnHours]))},
          {"badBlocks", NumberOrNull(LeadingNumber(row[core::BadBlocks]))},
          {"eraseCount", NumberOrNull(LeadingNumber(row[core::EraseCount]))},
          {"hostReadsGB", NumberOrNull(LeadingNumber(row[core::HostReadsGb]))},
          {"hostWritesGB", NumberOrNull(LeadingNumber(row[core::HostWritesGb]))}};
}

json FeaturesJson(const std::string& text) {
  json features = json::array();
  std::size_t start = 0;
  while (start < text.size()) {
    // Splits on ", " and skips empty pieces, so "a, , b" gives ["a", "b"]; each piece is decoded
    // from GBK on its own.
    std::size_t end = text.find(", ", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) features.push_back(service::GbkToUtf8(text.substr(start, end - start)));
    // Steps past the two-character separator; after the last piece start exceeds the size and the
    // loop stops.
    start = end + 2;
  }
  return features;
}

}  // namespace

json OptionalText(const std::string& text) {
  const std::string trimmed = core::Trim(text);
  return trimmed.empty() ? json(nullptr) : json(service::GbkToUtf8(trimmed));
}

DeviceIdentity IdentityOf(const ui::AppState& state, std::size_t index) {
  const core::Row& row = state.core.table.row(index);
  // An NVMe drive found for the row wins over the row's own texts.
  if (const auto* drive = nvme::FindNvmeDrive(state.nvme, row, index)) {
    return {OptionalText(drive->identity.model), OptionalText(drive->identity.serial),
            OptionalText(drive->identity.firmware)};
  }
  // A SATA generation or SSD firmware text means the scan read an ATA disk, so its friendly name
  // and firmware stand for model and firmware.
  if (!row[core::SataGeneration].empty() || !row[core::SsdFirmware].empty()) {
    return {OptionalText(row[core::FriendlyName]), OptionalText(row[core::SerialNumber]),
            OptionalText(row[core::SsdFirmware])};
  }
  // Otherwise the storage descriptor's product and revision strings are used.
  return {OptionalText(row[core::ProductString]), OptionalText(row[core::SerialNumber]),
          OptionalText(row[core::RevisionString])};
}

json UsbJson(const ui::AppState& state, const core::Row& row) {
  // A missing or "0000" vendor ID text makes the row no USB device.
  if (row[core::VidText].empty() || row[core::VidText] == "0000") return nullptr;
  const auto index = UsbRecordOf(row, state.usb.devices);
  // Without a matching record, the IDs fall back to the row's trimmed VID and PID texts, and the
  // fields only a record holds stay null.
  const auto record =
      index ? ParseUsbRecord(state.usb.devices[*index], row[core::SerialNumber]) : std::nullopt;
  const std::vector<std::string>& paths = state.usb.devicePaths;
  const auto text = [](const std::optional<std::string>& t) {
    return t ? OptionalText(*t) : json(nullptr);
  };
  json j;
  j["vendorId"] = record ? record->vendorId : core::Trim(row[core::VidText]);
  j["productId"] = record ? record->productId : core::Trim(row[core::PidText]);
  j["serial"] = record ? text(record->serial) : json(nullptr);
  j["vendor"] = record ? text(record->vendor) : json(nullptr);
  j["product"] = record ? text(record->product) : json(nullptr);
  j["revision"] = record ? json(record->revision) : json(nullptr);
  j["usbVersion"] = record ? json(record->usbVersion) : json(nullptr);
  j["maxPowerMilliamps"] =
      record && record->maxPowerMilliamps ? json(*record->maxPowerMilliamps) : json(nullptr);
  // The path list is indexed like state.usb.devices; an index past its end gives null.
  j["path"] = index && *index < paths.size() ? json(paths[*index]) : json(nullptr);
  j["hubInstanceId"] = OptionalText(row[core::ControllerInstanceId]);
  return j;
}

json ControllerJson(const core::Row& row) {
  // Null only when both vendor and model are blank; otherwise firmware and date may still be null
  // individually.
  if (core::Trim(row[core::ControllerVendor]).empty() &&
      core::Trim(row[core::ControllerModel]).empty()) {
    return nullptr;
  }
  return {{"vendor", OptionalText(row[core::ControllerVendor])},
          {"model", OptionalText(row[core::ControllerModel])},
          {"firmware", OptionalText(row[core::ControllerFirmware])},
          {"firmwareDate", OptionalText(row[core::FirmwareDate])}};
}

json FlashJson(const core::Row& row) {
  const std::string id = core::Trim(row[core::FlashId]);
  if (id.empty()) return nullptr;
  // "Toshiba       Type:MLC  \r\nFlash ID ..." or the vendor alone.
  const std::string decoded = flash::DecodeFlashId(id);
  const std::size_t type = decoded.find(kCellTypeMark);
  json cellType = nullptr;
  if (type != std::string::npos) {
    // sizeof counts the terminating zero, hence the minus one. The cell type runs from after
    // "Type:" to the next "\r\n", or to the end when there is none, since substr clamps the
    // length.
    const std::size_t from = type + sizeof kCellTypeMark - 1;
    cellType = OptionalText(decoded.substr(from, decoded.find("\r\n", from) - from));
  }
  // When no "Type:" is found, `type` is npos and the whole decoded text becomes the vendor.
  return {{"id", service::GbkToUtf8(id)},
          {"vendor", OptionalText(decoded.substr(0, type))},
          {"cellType", std::move(cellType)}};
}

json NvmeJson(const ui::AppState& state, std::size_t index) {
  const auto* d = nvme::FindNvmeDrive(state.nvme, state.core.table.row(index), index);
  if (!d) return nullptr;
  // The PCI vendor ID is written as at least four upper-case hex digits.
  return {
      {"pciVendorId", core::Format("%04X", d->identity.vendorId)},
      {"vendorName", d->vendorName ? OptionalText(*d->vendorName) : json(nullptr)},
      {"bridge", d->bridge.empty() ? json(nullptr) : json(d->bridge)},
      {"pcieGeneration", d->link ? json(d->link->generation) : json(nullptr)},
      {"pcieLanes", d->link ? json(d->link->width) : json(nullptr)},
      {"namespaceBytes", d->namespaceSize ? json(d->namespaceSize->Bytes()) : json(nullptr)},
      {"health", d->health ? NvmeHealthJson(*d->health) : json(nullptr)},
  };
}

json SataJson(const ui::AppState& state, std::size_t index) {
  const core::Row& row = state.core.table.row(index);
  if (row[core::SataGeneration].empty()) return nullptr;
  const ata::BridgedDisk* bridged = ata::FindBridgedDisk(state.ata, row, index);
  const core::RowDevice& device = state.core.table.device(index);
  // "solidState" is the inverse of the device's hard-disk flag; "bridge" is filled only when the
  // ATA scan found this disk behind a bridge.
  return {{"bridge", bridged ? OptionalText(bridged->bridge) : json(nullptr)},
          {"transferMode", OptionalText(row[core::SataGeneration])},
          {"features", FeaturesJson(row[core::AtaFeatures])},
          {"solidState", !device.hardDisk},
          {"identifyBytes", device.identifyBytes ? json(*device.identifyBytes) : json(nullptr)},
          {"health", SataHealthJson(row)}};
}

}  // namespace zentrova::app
