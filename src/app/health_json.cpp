/*
 * Builds the "health" JSON of one drive from ui::HealthOf: the verdict's name and reasons, then
 * readings taken either from the ATA attribute record or from the NVMe health log, plus a
 * "worsened" part when ui::WorsenedOf gives one. On the ATA path, each attribute with a known
 * meaning is listed in full, and its decoded reading is also stored under the meaning's key.
 */
#include "app/health_json.h"

#include "ata/attribute_meanings.h"
#include "ui/health.h"
#include "ui/health_history.h"

namespace zentrova::app {

using nlohmann::json;

namespace {

constexpr double kBytesPerGb = 1e9;
constexpr std::uint8_t kTemperatureId = 194;

// threshold becomes JSON null when the attribute carries none, so "no threshold" stays distinct
// from a threshold of 0.
json AttributeJson(const ata::SmartAttribute& a, const ata::AttributeMeaning& meaning) {
  return {{"id", a.id},
          {"name", std::string(meaning.name)},
          {"prefailure", a.Prefailure()},
          {"value", a.value},
          {"worst", a.worst},
          {"threshold", a.threshold ? json(*a.threshold) : json(nullptr)},
          {"raw", a.Raw48()}};
}

json AtaReadings(const ata::SmartRecord& record) {
  json readings = json::object();
  json attributes = json::array();
  for (const ata::SmartAttribute& a : record.attributes) {
    const ata::AttributeMeaning* meaning = ata::MeaningOf(a.id);
    // An attribute with no known meaning is left out of both the attribute list and the named
    // readings.
    if (!meaning) continue;
    attributes.push_back(AttributeJson(a, *meaning));
    const std::int64_t reading = ata::ReadingOf(a, meaning->format);
    const std::string key(meaning->key);
    // Readings in the kLbas format are divided by kBytesPerGb, so a reading of 2,500,000,000 comes
    // out as 2.5. Readings in any other format stay whole numbers.
    if (meaning->format == ata::RawFormat::kLbas) {
      readings[key] = static_cast<double>(reading) / kBytesPerGb;
    } else {
      readings[key] = reading;
    }
    // Only attribute 194 goes on to add the lowest and highest temperatures, and only when both
    // are known.
    if (a.id != kTemperatureId) continue;
    const ata::Temperature t = ata::TemperatureOf(a);
    if (t.lowest && t.highest) {
      readings["temperatureLowestCelsius"] = *t.lowest;
      readings["temperatureHighestCelsius"] = *t.highest;
    }
  }
  readings["thresholdsRead"] = record.thresholdsRead;
  readings["attributes"] = std::move(attributes);
  return readings;
}

// Data written is given only in GB, through nvme::DataUnitsToGb. A temperature the log cannot give
// becomes null.
json NvmeReadings(const nvme::HealthLog& h) {
  const auto celsius = h.TemperatureCelsius();
  return {{"criticalWarning", h.criticalWarning},
          {"temperatureCelsius", celsius ? json(*celsius) : json(nullptr)},
          {"availableSparePercent", h.availableSpare},
          {"availableSpareThresholdPercent", h.spareThreshold},
          {"percentageUsed", h.percentageUsed},
          {"dataWrittenGB", nvme::DataUnitsToGb(h.dataUnitsWritten)},
          {"powerOnHours", h.powerOnHours},
          {"powerCycles", h.powerCycles},
          {"mediaErrors", h.mediaErrors},
          {"unsafeShutdowns", h.unsafeShutdowns}};
}

// Each worsened reading is named by its measure's key, with the value at the earlier inspection
// ("before") and the current one ("now").
json WorsenedJson(const ui::WorsenedReadings& worsened) {
  json readings = json::array();
  for (const history::Worsening& w : worsened.readings) {
    readings.push_back({{"reading", std::string(history::InfoOf(w.measure).key)},
                        {"before", w.before},
                        {"now", w.now}});
  }
  return {{"since", worsened.since}, {"readings", std::move(readings)}};
}

}  // namespace

json HealthJson(const ui::AppState& state, std::size_t index) {
  const auto health = ui::HealthOf(state, index);
  // A drive with no health figures gives JSON null, not an empty object.
  if (!health) return nullptr;
  json j;
  j["verdict"] = std::string(ui::VerdictName(health->assessment.verdict));
  j["reasons"] = health->assessment.reasons;
  // When there is no ATA record, the NVMe log is used, so this relies on HealthOf giving one of
  // the two.
  j["readings"] = health->ata ? AtaReadings(*health->ata) : NvmeReadings(*health->nvme);
  if (const auto worsened = ui::WorsenedOf(state, index)) j["worsened"] = WorsenedJson(*worsened);
  return j;
}

}  // namespace zentrova::app
