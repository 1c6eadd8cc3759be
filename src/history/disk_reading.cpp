/*
 * Holds the fixed description of each measure, one row per Measure, and hands it out as the whole
 * list or by measure. The rows sit in Measure order, and both the list order and the index lookup
 * rely on that.
 */
#include "history/disk_reading.h"

namespace zentrova::history {

namespace {

// Row i must describe Measure i. InfoOf indexes by the enum value, so a reordered or missing row
// would hand back another measure's key and column.
constexpr MeasureInfo kMeasures[kMeasureCount] = {
    {Measure::kTemperature, "temperatureCelsius", "temperature", "Temp C", Worse::kNever},
    {Measure::kPowerOnHours, "powerOnHours", "power-on hours", "Hours", Worse::kNever},
    {Measure::kPowerCycles, "powerCycles", "power cycles", "Cycles", Worse::kNever},
    {Measure::kReallocatedSectors, "reallocatedSectors", "reallocated sectors", "Realloc",
     Worse::kRising},
    {Measure::kPendingSectors, "pendingSectors", "pending sectors", "Pending", Worse::kRising},
    {Measure::kUncorrectableSectors, "uncorrectableSectors", "uncorrectable sectors", "Uncorr",
     Worse::kRising},
    {Measure::kCrcErrors, "crcErrors", "interface CRC errors", "CRC", Worse::kRising},
    {Measure::kPercentageUsed, "percentageUsed", "percentage used", "Used %", Worse::kNever},
    {Measure::kAvailableSpare, "availableSparePercent", "available spare", "Spare %",
     Worse::kFalling},
    {Measure::kMediaErrors, "mediaErrors", "media errors", "Media err", Worse::kRising},
    {Measure::kDataWritten, "dataWrittenBytes", "data written", "Written GB", Worse::kNever},
};

}  // namespace

std::span<const MeasureInfo> Measures() { return kMeasures; }

const MeasureInfo& InfoOf(Measure measure) { return kMeasures[static_cast<std::size_t>(measure)]; }

}  // namespace zentrova::history
