/*
 * Reads SMART data and thresholds through the direct ATA path or the SAT pass-through. Each answer
 * is copied out of the shared transport buffer into its own 512-byte array. The decoded attributes
 * are stored in AtaState under the current row index, with the row's letter, serial number and
 * firmware. FindSmartRecord returns a record only while those three still match the row. Data is
 * read before thresholds: a failed data read records nothing, and a failed thresholds read records
 * attributes without thresholds.
 */
#include "ata/smart_reading.h"

#include <algorithm>

#include "ata/identify_data.h"
#include "ata/task_files.h"

namespace zentrova::ata {

namespace {

namespace ab = platform::ata_block;

constexpr std::uint16_t kSmartSupported = 0x0001;  // word 82 bit 0

constexpr char kDataHeading[] = "\r\n\r\nExec CMD for %c:(GET SMART DATA)\r\n";
constexpr char kThresholdsHeading[] = "\r\n\r\nExec CMD for %c:(GET SMART THRESHOLDS)\r\n";
constexpr char kSatDataHeading[] = "\r\n\r\nExec SAT CMD for %c:(GET SMART DATA)\r\n";
constexpr char kSatThresholdsHeading[] = "\r\n\r\nExec SAT CMD for %c:(GET SMART THRESHOLDS)\r\n";

// The next command reuses the transport buffer, so the answer is copied. A shorter span is
// zero-padded; a longer one is cut to 512 bytes.
SmartSector Copy(std::span<const std::uint8_t> sector) {
  SmartSector copy{};
  std::copy_n(sector.begin(), std::min(sector.size(), copy.size()), copy.begin());
  return copy;
}

void Record(core::CoreState& state, AtaState& ata, const SmartSector& data,
            const std::optional<SmartSector>& thresholds) {
  const core::Row& row = state.table.current();
  // Absent thresholds become an empty span, which DecodeSmartAttributes reads as not read.
  const std::span<const std::uint8_t> limits =
      thresholds ? std::span<const std::uint8_t>(*thresholds) : std::span<const std::uint8_t>();
  // Replaces any earlier record for the same row index.
  ata.smart[state.table.currentIndex()] =
      SmartRecord{.letter = row[core::DriveLetter].empty() ? '\0' : row[core::DriveLetter][0],
                  .serial = row[core::SerialNumber],
                  .firmware = row[core::SsdFirmware],
                  .attributes = DecodeSmartAttributes(data, limits),
                  .thresholdsRead = thresholds.has_value()};
}

template <typename Commands>
void ReadAndRecord(core::CoreState& state, AtaState& ata, Commands& commands,
                   std::optional<SmartSector> data, const char* dataHeading,
                   const char* thresholdsHeading) {
  // Data already read by the caller is used as given instead of being read again.
  if (!data) data = ReadSmartSector(commands, kSmartReadData, dataHeading);
  if (!data) return;
  const auto thresholds = ReadSmartSector(commands, kSmartReadThresholds, thresholdsHeading);
  Record(state, ata, *data, thresholds);
}

}  // namespace

bool SupportsSmart(std::span<const std::uint8_t> identify) {
  return (Word(identify, identify::kCommandSets1) & kSmartSupported) != 0;
}

std::optional<SmartSector> ReadSmartSector(AtaCommands& commands, const TaskFile& taskFile,
                                           std::string_view heading) {
  // Zeroes the buffer before sending, as SatCommands::ReadSector does itself for the SAT path.
  commands.transport().Fill(0);
  if (!commands.Send(ab::kFlagDataIn, taskFile, heading)) return std::nullopt;
  return Copy(commands.Sector());
}

std::optional<SmartSector> ReadSmartSector(SatCommands& commands, const TaskFile& taskFile,
                                           std::string_view heading) {
  if (!commands.ReadSector(taskFile, heading)) return std::nullopt;
  return Copy(commands.Sector());
}

void ReadSmart(core::CoreState& state, AtaState& ata, AtaCommands& commands,
               std::optional<SmartSector> data) {
  ReadAndRecord(state, ata, commands, data, kDataHeading, kThresholdsHeading);
}

void ReadSmart(core::CoreState& state, AtaState& ata, SatCommands& commands,
               std::optional<SmartSector> data) {
  ReadAndRecord(state, ata, commands, data, kSatDataHeading, kSatThresholdsHeading);
}

const SmartRecord* FindSmartRecord(const AtaState& ata, const core::Row& row,
                                   std::size_t rowIndex) {
  const auto it = ata.smart.find(rowIndex);
  if (it == ata.smart.end()) return nullptr;
  const SmartRecord& record = it->second;
  // The row's letter, serial number and firmware must all match the stored record.
  const bool same = !row[core::DriveLetter].empty() && row[core::DriveLetter][0] == record.letter &&
                    row[core::SerialNumber] == record.serial &&
                    row[core::SsdFirmware] == record.firmware;
  return same ? &record : nullptr;
}

}  // namespace zentrova::ata
