// SPDX-License-Identifier: MIT
#pragma once
// The traces of the trend chart, painted straight into its plot area: a series per segment would
// cost a graphics item per gap, and a chart redraws every series whenever one changes.

#include <QColor>
#include <QGraphicsItem>
#include <QRectF>

#include "trend/trend_traces.h"

// Lines through each pixel column's extremes, or a light band from its smallest to its largest
// value with the mean drawn over it (when a column holds so many readings that a line would fill
// it as a block).
enum class TraceStyle { kLine, kBand };

struct TraceColors {
    QColor voltage;
    QColor current;
};

class CTraceItem : public QGraphicsItem {
  public:
    CTraceItem();

    // `traces` drawn in the plot area `area` (in the chart's coordinates), x from `xBegin` to
    // `xEnd` and each channel's y over its value range.
    void Show(const TrendTraces& traces, TraceStyle style);
    void SetArea(const QRectF& area, double xBegin, double xEnd, double voltageLow,
                 double voltageHigh, double currentLow, double currentHigh);
    void SetColors(const TraceColors& colors);

    QRectF boundingRect() const override { return area_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    // Chart coordinates of a value.
    struct Map {
        double xBegin, yLow, left, bottom, xScale, yScale;
        QPointF operator()(double x, double y) const {
            return {left + (x - xBegin) * xScale, bottom - (y - yLow) * yScale};
        }
    };

    Map MapFor(double low, double high) const;
    void PaintLine(QPainter& painter, const ChannelTrace& trace, const Map& map,
                   const QColor& color) const;
    void PaintBand(QPainter& painter, const ChannelTrace& trace, const Map& map,
                   const QColor& color) const;
    void PaintMean(QPainter& painter, const ChannelTrace& trace, const Map& map,
                   const QColor& color) const;

    TrendTraces traces_;
    TraceStyle style_ = TraceStyle::kLine;
    TraceColors colors_;
    QRectF area_;
    double xBegin_ = 0;
    double xEnd_ = 1;
    double voltageLow_ = 0;
    double voltageHigh_ = 1;
    double currentLow_ = 0;
    double currentHigh_ = 1;
};
