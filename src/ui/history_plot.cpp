/*
 * Turns a disk's kept inspections into plot series. Each series reads one measure from every
 * reading and scales it. A wear series is chosen between reallocated sectors and percentage used,
 * and series with no points are dropped.
 */
#include "ui/history_plot.h"

namespace zentrova::ui {

namespace {

using history::Measure;

constexpr double kBytesPerGb = 1e9;

struct Plotted {
  Measure measure;
  std::string_view name;
  // The stored value is multiplied by this factor before plotting.
  double scale;
};

// "Temperature (°C)": the degree sign in the system code page (GBK).
constexpr Plotted kTemperature{Measure::kTemperature,
                               "Temperature (\xA1\xE3"
                               "C)",
                               1};
constexpr Plotted kHours{Measure::kPowerOnHours, "Power-on hours", 1};
constexpr Plotted kReallocated{Measure::kReallocatedSectors, "Reallocated sectors", 1};
constexpr Plotted kUsed{Measure::kPercentageUsed, "Percentage used", 1};
// Converts bytes to GB, for example 2.5e12 bytes plots as 2500.
constexpr Plotted kWritten{Measure::kDataWritten, "Data written (GB)", 1 / kBytesPerGb};

PlotSeries SeriesOf(const Plotted& plotted, const std::vector<history::DiskReading>& readings) {
  PlotSeries series;
  series.name = std::string(plotted.name);
  for (const history::DiskReading& r : readings) {
    // Readings that lack the measure are skipped, so different series can have different times.
    if (const auto value = r[plotted.measure]) {
      series.points.push_back({r.time, static_cast<double>(*value) * plotted.scale});
    }
  }
  return series;
}

}  // namespace

HistoryPlot PlotOf(const std::string& model, const std::vector<history::DiskReading>& readings) {
  HistoryPlot plot;
  plot.title = "Health history of " + model;
  PlotSeries wear = SeriesOf(kReallocated, readings);
  // Percentage used is plotted only when no reading gave reallocated sectors; the two are never
  // both plotted.
  if (wear.points.empty()) wear = SeriesOf(kUsed, readings);
  // The series are kept in this order: temperature, hours, wear, then data written.
  for (PlotSeries series : {SeriesOf(kTemperature, readings), SeriesOf(kHours, readings),
                            std::move(wear), SeriesOf(kWritten, readings)}) {
    if (!series.points.empty()) plot.series.push_back(std::move(series));
  }
  return plot;
}

}  // namespace zentrova::ui
