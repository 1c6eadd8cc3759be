// What the dialog plots of a disk's history.

#include "ui/history_plot.h"

#include <gtest/gtest.h>

namespace zentrova::ui {
namespace {

using history::DiskReading;
using history::Measure;

// Builds a reading at the given time that holds only the listed measures.
DiskReading At(std::string time, std::initializer_list<std::pair<Measure, std::int64_t>> values) {
  DiskReading r{.time = std::move(time)};
  for (const auto& [m, v] : values) r.Set(m, v);
  return r;
}

// Series names in the order the plot gives them.
std::vector<std::string> NamesOf(const HistoryPlot& plot) {
  std::vector<std::string> names;
  for (const PlotSeries& s : plot.series) names.push_back(s.name);
  return names;
}

TEST(HistoryPlot, ReallocatedSectorsWhereCountedElseTheLifeUsed) {
  const std::string degrees =
      "Temperature (\xA1\xE3"
      "C)";
  // The first reading holds both reallocated sectors and percentage used. Because reallocated
  // sectors are counted, only they are plotted and percentage used is dropped. A series gets a
  // point only at readings that hold its measure, so temperature has the single point t1.
  const HistoryPlot ata = PlotOf("HDD", {At("t1", {{Measure::kTemperature, 30},
                                                   {Measure::kPowerOnHours, 10},
                                                   {Measure::kReallocatedSectors, 0},
                                                   {Measure::kPercentageUsed, 3}}),
                                         At("t2", {{Measure::kReallocatedSectors, 8}})});
  EXPECT_EQ(ata.title, "Health history of HDD");
  EXPECT_EQ(NamesOf(ata),
            (std::vector<std::string>{degrees, "Power-on hours", "Reallocated sectors"}));
  EXPECT_EQ(ata.series[0].points, (std::vector<PlotPoint>{{"t1", 30}}));
  EXPECT_EQ(ata.series[2].points, (std::vector<PlotPoint>{{"t1", 0}, {"t2", 8}}));

  // Without reallocated sectors the life used is plotted. Data written is shown in units of 10^9,
  // so 1500000000 becomes 1.5.
  const HistoryPlot nvme =
      PlotOf("SSD", {At("t1", {{Measure::kPercentageUsed, 2}, {Measure::kDataWritten, 1500000000}}),
                     At("t2", {{Measure::kPercentageUsed, 3}, {Measure::kDataWritten, 3e9}})});
  EXPECT_EQ(NamesOf(nvme), (std::vector<std::string>{"Percentage used", "Data written (GB)"}));
  EXPECT_EQ(nvme.series[1].points, (std::vector<PlotPoint>{{"t1", 1.5}, {"t2", 3}}));

  // No readings give no series, not empty ones.
  EXPECT_TRUE(PlotOf("none", {}).series.empty());
}

}  // namespace
}  // namespace zentrova::ui
