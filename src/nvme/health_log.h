#pragma once
// The SMART / Health Information log page (log 02h, 512 bytes; layout in
// platform/nvme_pages.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/nvme_pages.h"

namespace zentrova::nvme {

namespace health_log = platform::health_log;

struct HealthLog {
  std::uint8_t criticalWarning = 0;
  std::uint16_t temperatureKelvin = 0;  // 0: not reported
  std::uint8_t availableSpare = 0;
  std::uint8_t spareThreshold = 0;
  std::uint8_t percentageUsed = 0;
  // Counters: a value beyond 64 bits reads as the largest 64-bit number.
  std::uint64_t dataUnitsRead = 0;
  std::uint64_t dataUnitsWritten = 0;
  std::uint64_t hostReadCommands = 0;
  std::uint64_t hostWriteCommands = 0;
  std::uint64_t powerCycles = 0;
  std::uint64_t powerOnHours = 0;
  std::uint64_t unsafeShutdowns = 0;
  std::uint64_t mediaErrors = 0;
  std::uint64_t errorLogEntries = 0;

  // Degrees Celsius, nothing when the drive reports no temperature.
  std::optional<int> TemperatureCelsius() const;
  bool operator==(const HealthLog&) const = default;
};

// Nothing for data shorter than the page.
std::optional<HealthLog> DecodeHealthLog(std::span<const std::uint8_t> data);

// Gigabytes (10^9 bytes) of a count of data units.
double DataUnitsToGb(std::uint64_t units);

}  // namespace zentrova::nvme
