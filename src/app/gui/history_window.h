#pragma once
// The window of a disk's health history: one small line chart a series of
// the plot (ui/history_plot.h), over the times of the inspections.

#include <QDialog>

#include "ui/history_plot.h"

namespace zentrova::gui {

// A window of its own beside `parent`, deleted when it is closed.
QDialog* ShowHistoryWindow(QWidget* parent, const ui::HistoryPlot& plot);

}  // namespace zentrova::gui
