/*
 * Connects the scan's health data to the history store. For each drive with health figures and a
 * serial number it builds a dated reading of selected measures and records it under a
 * model-and-serial key. The earlier reading the store returns is kept in the UI state as that
 * disk's baseline. WorsenedOf compares a fresh, undated reading with the baseline, and
 * WorsenedLines formats each worsened measure. RecordHistory must therefore have run for a disk
 * before any worsening is reported.
 */
#include "ui/health_history.h"

#include <ctime>
#include <limits>
#include <set>

#include "ata/attribute_meanings.h"
#include "core/text.h"
#include "nvme/nvme_inspection.h"
#include "ui/drive_kind.h"
#include "ui/health.h"

namespace zentrova::ui {

namespace {

using history::DiskReading;
using history::Measure;

// The arrow of a report line in the system code page (GBK).
constexpr std::string_view kArrow = "\xA1\xFA";
// Keeps the date part of the stored time, which TimeText writes as "YYYY-MM-DD hh:mm:ss".
constexpr std::size_t kDateLength = 10;  // "YYYY-MM-DD"
constexpr std::int64_t kPercent = 100;
// An NVMe data unit is 1000 blocks of 512 bytes.
constexpr std::uint64_t kNvmeDataUnitBytes = 512000;

constexpr std::uint8_t kReallocatedId = 5;
constexpr std::uint8_t kPowerOnHoursId = 9;
constexpr std::uint8_t kPowerCyclesId = 12;
constexpr std::uint8_t kWearLevelingId = 177;
constexpr std::uint8_t kAirflowTemperatureId = 190;
constexpr std::uint8_t kTemperatureId = 194;
constexpr std::uint8_t kPendingId = 197;
constexpr std::uint8_t kOfflineUncorrectableId = 198;
constexpr std::uint8_t kCrcErrorsId = 199;
constexpr std::uint8_t kMediaWearoutId = 233;
constexpr std::uint8_t kHostWritesId = 241;

// Pairs an attribute id with the history measure it fills.
struct AttributeMeasure {
  std::uint8_t id;
  Measure measure;
};

// Earlier entries win: the disk's own temperature before the airflow's,
// the media wearout before the wear levelling count.
constexpr AttributeMeasure kAttributeMeasures[] = {
    {kTemperatureId, Measure::kTemperature},
    {kAirflowTemperatureId, Measure::kTemperature},
    {kPowerOnHoursId, Measure::kPowerOnHours},
    {kPowerCyclesId, Measure::kPowerCycles},
    {kReallocatedId, Measure::kReallocatedSectors},
    {kPendingId, Measure::kPendingSectors},
    {kOfflineUncorrectableId, Measure::kUncorrectableSectors},
    {kCrcErrorsId, Measure::kCrcErrors},
    {kMediaWearoutId, Measure::kPercentageUsed},
    {kWearLevelingId, Measure::kPercentageUsed},
    {kHostWritesId, Measure::kDataWritten},
};

// Caps an unsigned counter at the largest int64 so it fits the reading; smaller values pass
// unchanged.
std::int64_t Clamped(std::uint64_t value) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > kMax ? kMax : value);
}

const ata::SmartAttribute* FindAttribute(const ata::SmartRecord& record, std::uint8_t id) {
  for (const ata::SmartAttribute& a : record.attributes) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

void AddAtaReadings(const ata::SmartRecord& record, DiskReading& reading) {
  for (const auto& [id, measure] : kAttributeMeasures) {
    const ata::SmartAttribute* a = FindAttribute(record, id);
    const ata::AttributeMeaning* meaning = ata::MeaningOf(id);
    // Skips attributes the disk lacks, ids without a known meaning and measures an earlier table
    // entry already filled; the skip is what gives the table its precedence.
    if (!a || !meaning || reading[measure]) continue;
    // ReadingOf decodes the raw value by the meaning's format; with a wear format, a reading of 97
    // is stored below as 100 - 97 = 3.
    const std::int64_t value = ata::ReadingOf(*a, meaning->format);
    // The wear attributes count the life left; the history keeps the life used.
    reading.Set(measure, meaning->format == ata::RawFormat::kWear ? kPercent - value : value);
  }
}

void AddNvmeReadings(const nvme::HealthLog& h, DiskReading& reading) {
  if (const auto celsius = h.TemperatureCelsius()) reading.Set(Measure::kTemperature, *celsius);
  reading.Set(Measure::kPowerOnHours, Clamped(h.powerOnHours));
  reading.Set(Measure::kPowerCycles, Clamped(h.powerCycles));
  reading.Set(Measure::kPercentageUsed, h.percentageUsed);
  reading.Set(Measure::kAvailableSpare, h.availableSpare);
  reading.Set(Measure::kMediaErrors, Clamped(h.mediaErrors));
  const std::uint64_t units = h.dataUnitsWritten;
  // Checked before multiplying: more units than UINT64_MAX / 512000 would wrap, so the measure is
  // pinned at the int64 maximum. 2,000,000 units give 1,024,000,000,000 bytes, which ValueText
  // shows as "1024.0 GB".
  const bool overflows = units > std::numeric_limits<std::uint64_t>::max() / kNvmeDataUnitBytes;
  reading.Set(Measure::kDataWritten, overflows ? std::numeric_limits<std::int64_t>::max()
                                               : Clamped(units * kNvmeDataUnitBytes));
}

// The newline separates model from serial, so the same disk found under two letters yields one
// key.
std::string KeyOf(const HistoryDisk& disk) { return disk.model + '\n' + disk.serial; }

std::optional<std::string> TimeText(platform::Platform& platform) {
  const std::optional<std::tm> now = platform.LocalTime();
  // Without a local time there is no stamp, and RecordHistory records nothing.
  if (!now) return std::nullopt;
  return core::Format("%04d-%02d-%02d %02d:%02d:%02d", now->tm_year + 1900, now->tm_mon + 1,
                      now->tm_mday, now->tm_hour, now->tm_min, now->tm_sec);
}

std::string ValueText(Measure measure, std::int64_t value) {
  return measure == Measure::kDataWritten
             ? core::Format("%.1f GB", static_cast<double>(value) / 1e9)
             : std::to_string(value);
}

}  // namespace

std::optional<HistoryDisk> HistoryDiskOf(const AppState& state, std::size_t rowIndex) {
  if (!HealthOf(state, rowIndex)) return std::nullopt;
  const core::Row& row = state.core.table.row(rowIndex);
  HistoryDisk disk;
  if (const nvme::NvmeDrive* drive = nvme::FindNvmeDrive(state.nvme, row, rowIndex)) {
    disk = {core::Trim(drive->identity.model), core::Trim(drive->identity.serial)};
  } else {
    disk = {core::Trim(row[core::FriendlyName]), core::Trim(row[core::SerialNumber])};
  }
  // A disk without a serial gets no history, since its key could not tell it apart from others of
  // its model.
  if (disk.serial.empty()) return std::nullopt;
  return disk;
}

std::optional<DiskReading> HistoryReadingOf(const AppState& state, std::size_t rowIndex,
                                            const std::string& time) {
  const auto health = HealthOf(state, rowIndex);
  if (!health) return std::nullopt;
  DiskReading reading{.time = time,
                      .kind = std::string(KindName(KindOfDrive(state, rowIndex))),
                      .verdict = std::string(VerdictName(health->assessment.verdict))};
  if (health->ata) AddAtaReadings(*health->ata, reading);
  if (health->nvme) AddNvmeReadings(*health->nvme, reading);
  return reading;
}

void RecordHistory(const Services& s) {
  if (!s.history) return;
  const std::optional<std::string> time = TimeText(s.platform);
  if (!time) return;  // an inspection the history could not date
  std::set<std::string> kept;
  // Tries each in-use row from A to Z; the kept set lets a disk seen under several letters be
  // recorded once per run.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    if (!core::DriveTable::InUse(s.state.core.table.row(index))) continue;
    const std::optional<HistoryDisk> disk = HistoryDiskOf(s.state, index);
    if (!disk || !kept.insert(KeyOf(*disk)).second) continue;
    const std::optional<DiskReading> reading = HistoryReadingOf(s.state, index, *time);
    // Record returns the disk's earlier reading when there is one. It becomes the baseline
    // WorsenedOf compares against, replacing any kept from a previous run.
    if (auto before = s.history->Record(*disk, *reading)) {
      s.state.ui.historyBaselines[KeyOf(*disk)] = std::move(*before);
    }
  }
}

std::optional<WorsenedReadings> WorsenedOf(const AppState& state, std::size_t rowIndex) {
  const std::optional<HistoryDisk> disk = HistoryDiskOf(state, rowIndex);
  if (!disk) return std::nullopt;
  const auto baseline = state.ui.historyBaselines.find(KeyOf(*disk));
  if (baseline == state.ui.historyBaselines.end()) return std::nullopt;
  // The current reading needs no time: it is only compared, never stored, and the date shown comes
  // from the baseline.
  const std::optional<DiskReading> now = HistoryReadingOf(state, rowIndex, "");
  WorsenedReadings out{.since = baseline->second.time,
                       .readings = history::WorsenedSince(baseline->second, *now)};
  // No worsened measure means no result, so callers get at least one line or nothing.
  if (out.readings.empty()) return std::nullopt;
  return out;
}

std::string WorsenedLines(const WorsenedReadings& worsened) {
  std::string lines;
  const std::string since = worsened.since.substr(0, kDateLength);
  for (const history::Worsening& w : worsened.readings) {
    // Each line reads "Since <date>: <name> <before> <arrow> <now>", with data written shown in
    // gigabytes.
    lines += "Since " + since + ": " + std::string(history::InfoOf(w.measure).name) + " " +
             ValueText(w.measure, w.before) + " " + std::string(kArrow) + " " +
             ValueText(w.measure, w.now) + "\r\n";
  }
  return lines;
}

}  // namespace zentrova::ui
