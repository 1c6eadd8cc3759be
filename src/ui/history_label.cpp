/*
 * Shows or hides the history label for a drive letter and opens the history plot of the current
 * drive. The label appears only when the history access holds at least two inspections of that
 * drive's disk.
 */
#include "ui/history_label.h"

#include "core/drive_table.h"
#include "ui/health_history.h"

namespace zentrova::ui {

namespace {

// A single inspection gives nothing to plot, so the label stays hidden until there are two.
constexpr std::size_t kReadingsToPlot = 2;

std::optional<HistoryDisk> DiskOfLetter(const Services& s, std::string_view letter) {
  // Only the letter's first character picks the row. Returning nothing when there is no history
  // access lets the caller of this function dereference s.history afterwards.
  if (!s.history || letter.empty()) return std::nullopt;
  return HistoryDiskOf(s.state, core::DriveTable::IndexOf(letter.front()));
}

}  // namespace

void SetHistoryLabel(const Services& s, std::string_view letter) {
  if (!s.history) return;
  const std::optional<HistoryDisk> disk = DiskOfLetter(s, letter);
  const bool shown = disk && s.history->Readings(*disk).size() >= kReadingsToPlot;
  // The text is cleared as well as hidden, so no stale letter remains.
  s.view.SetLabelText(kHistoryLabel, shown ? "History(" + std::string(letter) + ":)" : "");
  s.view.SetLabelVisible(kHistoryLabel, shown);
}

void ShowHistoryOfCurrentDrive(const Services& s) {
  const std::optional<HistoryDisk> disk = DiskOfLetter(s, s.state.ui.currentLetter);
  if (!disk) return;
  s.view.ShowHistoryPlot(PlotOf(disk->model, s.history->Readings(*disk)));
}

}  // namespace zentrova::ui
