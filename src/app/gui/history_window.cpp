/*
 * Builds the history window. Each series with points becomes a line chart made by ChartOf, with a
 * date axis from TimeAxis and a value axis from ValueAxis. Times are parsed from their text form,
 * and titles and names are decoded from GBK. Qt parents own the charts, and the window deletes
 * itself when closed.
 */
#include "app/gui/history_window.h"

#include <QDateTime>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "service/gbk_decode.h"

namespace zentrova::gui {

namespace {

constexpr int kChartWidth = 520;
constexpr int kChartHeight = 170;
constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kAxisFormat = "yyyy-MM-dd";
constexpr int kMaxTicks = 5;

QString Decode(const std::string& text) { return QString::fromStdString(service::GbkToUtf8(text)); }

QDateTime TimeOf(const std::string& text) {
  return QDateTime::fromString(QString::fromStdString(text), kTimeFormat);
}

// The value axis of a series, with room above and below a flat line.
QValueAxis* ValueAxis(const ui::PlotSeries& series) {
  // This expects at least one point. ShowHistoryWindow builds no chart for an empty series.
  double low = series.points.front().value;
  double high = low;
  for (const ui::PlotPoint& p : series.points) {
    low = std::min(low, p.value);
    high = std::max(high, p.value);
  }
  // Values from 10 to 30 give a margin of 2 and a range of 8 to 32. A flat 50 gives 45 to 55. A
  // flat 0 gives 0 to 1, since the low end stops at zero.
  const double margin = high > low ? (high - low) / 10 : std::max(1.0, high / 10);
  auto* axis = new QValueAxis;
  // Counts and percentages never go below zero, nor does their axis.
  axis->setRange(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin);
  axis->setLabelFormat("%.0f");
  return axis;
}

QDateTimeAxis* TimeAxis(const ui::PlotSeries& series) {
  auto* axis = new QDateTimeAxis;
  axis->setFormat(kAxisFormat);
  // One tick per inspection, but never fewer than 2 or more than 5.
  axis->setTickCount(std::clamp(static_cast<int>(series.points.size()), 2, kMaxTicks));
  QDateTime first = TimeOf(series.points.front().time);
  QDateTime last = TimeOf(series.points.back().time);
  // A single inspection, or equal first and last times, gets a one-day range so the axis is not
  // empty.
  if (first >= last) last = first.addDays(1);
  axis->setRange(first, last);
  return axis;
}

QChartView* ChartOf(const ui::PlotSeries& series) {
  auto* line = new QLineSeries;
  line->setPointsVisible(true);
  for (const ui::PlotPoint& p : series.points) {
    const QDateTime time = TimeOf(p.time);
    // A point whose time does not parse is left out of the line. The axis range still comes from
    // the first and last texts.
    if (time.isValid()) line->append(static_cast<qreal>(time.toMSecsSinceEpoch()), p.value);
  }
  auto* chart = new QChart;
  chart->setTitle(Decode(series.name));
  chart->legend()->hide();
  chart->addSeries(line);
  QDateTimeAxis* x = TimeAxis(series);
  QValueAxis* y = ValueAxis(series);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  line->attachAxis(x);
  line->attachAxis(y);
  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(kChartWidth, kChartHeight);
  return view;
}

}  // namespace

QDialog* ShowHistoryWindow(QWidget* parent, const ui::HistoryPlot& plot) {
  auto* window = new QDialog(parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(Decode(plot.title));
  auto* layout = new QVBoxLayout(window);
  for (const ui::PlotSeries& series : plot.series) {
    // A series without points gets no chart.
    if (!series.points.empty()) layout->addWidget(ChartOf(series));
  }
  window->show();
  return window;
}

}  // namespace zentrova::gui
