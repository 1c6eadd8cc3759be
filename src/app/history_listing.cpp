/*
 * Gathers each inspected disk's kept readings and prints them as an aligned text table or as JSON.
 * Measure columns follow the order of history::Measures, but a measure gets a column only if at
 * least one reading of that disk has it. Time, Kind and Verdict are left-aligned; the measures are
 * right-aligned.
 */
#include "app/history_listing.h"

#include <algorithm>
#include <set>

#include "app/json_output.h"
#include "core/drive_table.h"
#include "core/text.h"
#include "ui/health_history.h"

namespace zentrova::app {

namespace {

using history::DiskReading;
using history::Measure;
using history::MeasureInfo;

constexpr double kBytesPerGb = 1e9;
constexpr std::size_t kGap = 2;

std::string CellOf(Measure measure, const DiskReading& reading) {
  const auto value = reading[measure];
  // A reading without this value shows as "-".
  if (!value) return "-";
  if (measure == Measure::kDataWritten) {
    // Data written is shown in GB with one decimal: 1,234,500,000,000 gives "1234.5".
    return core::Format("%.1f", static_cast<double>(*value) / kBytesPerGb);
  }
  return std::to_string(*value);
}

struct Column {
  std::string heading;
  std::vector<std::string> cells;
  bool leftAligned = false;
  // The width is the longest of the heading and all of the cells.
  std::size_t Width() const {
    std::size_t width = heading.size();
    for (const std::string& cell : cells) width = std::max(width, cell.size());
    return width;
  }
};

std::vector<Column> ColumnsOf(const std::vector<DiskReading>& readings) {
  std::vector<Column> columns{{"Time", {}, true}, {"Kind", {}, true}, {"Verdict", {}, true}};
  for (const DiskReading& r : readings) {
    columns[0].cells.push_back(r.time);
    columns[1].cells.push_back(r.kind);
    columns[2].cells.push_back(r.verdict);
  }
  for (const MeasureInfo& info : history::Measures()) {
    const bool given = std::ranges::any_of(
        readings, [&](const DiskReading& r) { return r[info.measure].has_value(); });
    if (!given) continue;
    // leftAligned keeps its default of false here, so numbers line up on the right.
    Column column{std::string(info.column), {}};
    for (const DiskReading& r : readings) column.cells.push_back(CellOf(info.measure, r));
    columns.push_back(std::move(column));
  }
  return columns;
}

std::string Padded(const std::string& text, std::size_t width, bool left) {
  // "42" at width 5 gives "   42" right-aligned or "42   " left-aligned. Text at least as long as
  // the width gets no pad.
  const std::string pad(width - std::min(width, text.size()), ' ');
  return left ? text + pad : pad + text;
}

void PrintTable(const std::vector<Column>& columns, std::size_t rows, std::ostream& out) {
  std::vector<std::size_t> widths;
  for (const Column& c : columns) widths.push_back(c.Width());
  const auto line = [&](auto cell) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // kGap spaces go between columns, and none before the first.
      text += (i ? std::string(kGap, ' ') : "") +
              Padded(cell(columns[i]), widths[i], columns[i].leftAligned);
    }
    // Trailing padding from left-aligned last cells is trimmed off each line.
    out << core::TrimRight(text) << '\n';
  };
  line([](const Column& c) { return c.heading; });
  for (std::size_t row = 0; row < rows; ++row) {
    line([row](const Column& c) { return c.cells[row]; });
  }
}

}  // namespace

std::vector<DiskHistory> InspectedHistories(const ui::AppState& state, ui::HistoryAccess& history) {
  std::vector<DiskHistory> out;
  std::set<std::string> listed;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    if (!core::DriveTable::InUse(state.core.table.row(index))) continue;
    const std::optional<ui::HistoryDisk> disk = ui::HistoryDiskOf(state, index);
    // listed.insert fails for a model and serial pair already seen, so a disk with several letters
    // keeps only its first in A..Z order.
    if (!disk || !listed.insert(disk->model + '\n' + disk->serial).second) continue;
    out.push_back({std::string(1, letter), disk->model, history.Readings(*disk)});
  }
  return out;
}

void PrintHistories(const std::vector<DiskHistory>& disks, std::ostream& out) {
  if (disks.empty()) {
    out << "No inspected disk has a health history (it needs health readings and a serial "
           "number).\n";
  }
  for (std::size_t i = 0; i < disks.size(); ++i) {
    const DiskHistory& disk = disks[i];
    const std::size_t n = disk.readings.size();
    // A blank line separates each disk from the one before it. "inspection" is singular only for a
    // count of exactly 1.
    out << (i ? "\n" : "") << "Health history of [" << disk.letter << ":\\] " << disk.model << " ("
        << n << (n == 1 ? " inspection" : " inspections") << ")\n";
    // A disk with no inspections gets only its heading line, no table.
    if (n) PrintTable(ColumnsOf(disk.readings), n, out);
  }
}

nlohmann::json ReadingJson(const DiskReading& reading) {
  nlohmann::json j{{"time", reading.time}, {"kind", reading.kind}, {"verdict", reading.verdict}};
  for (const MeasureInfo& info : history::Measures()) {
    // A measure without a value is left out rather than written as null.
    if (const auto value = reading[info.measure]) j[std::string(info.key)] = *value;
  }
  return j;
}

nlohmann::json HistoriesJson(const std::vector<DiskHistory>& disks) {
  nlohmann::json out = nlohmann::json::array();
  for (const DiskHistory& disk : disks) {
    nlohmann::json readings = nlohmann::json::array();
    for (const DiskReading& r : disk.readings) readings.push_back(ReadingJson(r));
    out.push_back(
        {{"letter", disk.letter}, {"model", ByteText(disk.model)}, {"readings", readings}});
  }
  return out;
}

}  // namespace zentrova::app
