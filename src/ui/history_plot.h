#pragma once
// What the dialog plots of a disk's history: one series a reading, over
// the kept inspections in order. The front ends draw it (the Qt dialog
// with Qt Charts); which readings are plotted and how they read is
// decided here.
//   temperature (degrees Celsius), power-on hours, the reallocated sectors
//   of a disk that counts them or else the percentage of its life used,
//   and the data written (GB).
// A series lists only the inspections that gave its reading; a series
// with no point is left out.

#include <string>
#include <vector>

#include "history/disk_reading.h"

namespace zentrova::ui {

struct PlotPoint {
  std::string time;  // "YYYY-MM-DD HH:MM:SS"
  double value = 0;
  bool operator==(const PlotPoint&) const = default;
};

struct PlotSeries {
  std::string name;  // "Temperature (°C)", in the system code page
  std::vector<PlotPoint> points;
  bool operator==(const PlotSeries&) const = default;
};

struct HistoryPlot {
  std::string title;  // "Health history of <model>"
  std::vector<PlotSeries> series;
  bool operator==(const HistoryPlot&) const = default;
};

HistoryPlot PlotOf(const std::string& model, const std::vector<history::DiskReading>& readings);

}  // namespace zentrova::ui
