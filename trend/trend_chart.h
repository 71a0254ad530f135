// SPDX-License-Identifier: MIT
#pragma once
// Draws voltage and current traces on one chart with two value axes that share one grid, a legend
// and the colours of the desktop; the trend window and tolvexusb-decode --plot both draw through
// it.

#include <QColor>
#include <QObject>
#include <QString>

#include "trend/axis_ticks.h"
#include "trend/grid_item.h"
#include "trend/trace_item.h"
#include "trend/trend_traces.h"

class QCategoryAxis;
class QChart;
class QLineSeries;
class QPalette;

// What the chart is painted with, taken from a palette.
struct ChartColors {
    QColor background;
    QColor text;
    QColor grid;
    TraceColors lines;
};

// The palette's base and text, and line colours with enough contrast against that base.
ChartColors ChartColorsFor(const QPalette& palette);
// The WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

class CTrendChart {
  public:
    // Fills `chart` (not owned) with its axes, legend and traces; tick labels use `separator`.
    CTrendChart(QChart* chart, char separator);
    ~CTrendChart();
    CTrendChart(const CTrendChart&) = delete;
    CTrendChart& operator=(const CTrendChart&) = delete;

    // Replaces what is drawn: the traces over the time axis `time`.
    void Show(const TrendTraces& traces, const AxisScale& time, TraceStyle style);
    void SetColors(const ChartColors& colors);
    // The value axes labelled anew in `separator`; the time axis comes with the next Show().
    void SetSeparator(char separator);

    QChart* Chart() const { return chart_; }
    // What is drawn, as given to Show().
    const TrendTraces& Traces() const { return traces_; }
    const AxisScale& TimeScale() const { return time_; }
    const AxisScale& VoltageScale() const { return values_.voltage; }
    const AxisScale& CurrentScale() const { return values_.current; }
    const ChartColors& Colors() const { return colors_; }

  private:
    void PlaceTraces();

    QChart* chart_;
    char separator_;
    QCategoryAxis* timeAxis_;
    QCategoryAxis* voltageAxis_;
    QCategoryAxis* currentAxis_;
    // Empty: they give the legend its entries.
    QLineSeries* voltageKey_;
    QLineSeries* currentKey_;
    CGridItem* gridItem_;    // owned by the chart
    CTraceItem* traceItem_;  // owned by the chart
    QMetaObject::Connection placeOnResize_;
    TrendTraces traces_;
    AxisScale time_;
    ValueAxisPair values_;
    ChartColors colors_;
};
