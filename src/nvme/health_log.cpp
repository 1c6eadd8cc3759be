/*
 * Decodes the SMART / Health log page from raw bytes into a HealthLog and converts its fields into
 * display units. DecodeHealthLog checks the length once and then reads every field at its fixed
 * offset from the layout constants. The 16-byte counters go through ReadCounter128 and saturate.
 */
#include "nvme/health_log.h"

#include "nvme/nvme_bytes.h"
#include "platform/byte_order.h"

namespace zentrova::nvme {

namespace hl = health_log;

std::optional<int> HealthLog::TemperatureCelsius() const {
  if (temperatureKelvin == 0) return std::nullopt;
  // The value is converted to int before the subtraction, so a reading below the offset comes out
  // negative.
  return static_cast<int>(temperatureKelvin) - hl::kKelvinOffset;
}

std::optional<HealthLog> DecodeHealthLog(std::span<const std::uint8_t> data) {
  if (data.size() < hl::kBytes) return std::nullopt;
  HealthLog log;
  log.criticalWarning = data[hl::kCriticalWarning];
  log.temperatureKelvin = platform::ReadLe16(data, hl::kTemperature);
  log.availableSpare = data[hl::kAvailableSpare];
  log.spareThreshold = data[hl::kSpareThreshold];
  log.percentageUsed = data[hl::kPercentageUsed];
  log.dataUnitsRead = ReadCounter128(data, hl::kDataUnitsRead);
  log.dataUnitsWritten = ReadCounter128(data, hl::kDataUnitsWritten);
  log.hostReadCommands = ReadCounter128(data, hl::kHostReadCommands);
  log.hostWriteCommands = ReadCounter128(data, hl::kHostWriteCommands);
  log.powerCycles = ReadCounter128(data, hl::kPowerCycles);
  log.powerOnHours = ReadCounter128(data, hl::kPowerOnHours);
  log.unsafeShutdowns = ReadCounter128(data, hl::kUnsafeShutdowns);
  log.mediaErrors = ReadCounter128(data, hl::kMediaErrors);
  log.errorLogEntries = ReadCounter128(data, hl::kErrorLogEntries);
  return log;
}

double DataUnitsToGb(std::uint64_t units) {
  // Both factors become double before the multiplication, so a count near the 64-bit limit does
  // not wrap around; very large counts lose precision instead.
  return static_cast<double>(units) * static_cast<double>(hl::kDataUnitBytes) / 1e9;
}

}  // namespace zentrova::nvme
