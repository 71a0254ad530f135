// SPDX-License-Identifier: MIT
#include "trend/trace_painter.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {

// A thin line: a wider one costs a stroke outline per point at every paint.
constexpr double kLineWidth = 1.0;
constexpr int kBandAlpha = 60;
// A band is a bar for each pixel column (two pixels wide in the window and the saved image): bars
// fill at a fraction of the cost of one polygon along the whole band.
constexpr double kBarWidth = 2.0;

void DrawRun(QPainter& painter, const QPolygonF& run) {
    if (run.size() == 1) {
        // A lone reading between two gaps shows as a dot.
        painter.drawEllipse(run.front(), 1.5, 1.5);
    } else {
        painter.drawPolyline(run);
    }
}

// One polyline per segment, through the point that `pointOf` makes of each of its items.
template <typename Item, typename PointOf>
void PaintRuns(QPainter& painter, const ChannelTrace& trace, std::vector<Item> TraceSegment::*items,
               const QColor& color, PointOf pointOf) {
    painter.setPen(QPen(color, kLineWidth));
    painter.setBrush(color);
    QPolygonF line;
    for (const TraceSegment& segment : trace.segments) {
        line.clear();
        for (const Item& item : segment.*items) {
            line.append(pointOf(item));
        }
        DrawRun(painter, line);
    }
}

void PaintLine(QPainter& painter, const ChannelTrace& trace, const CPlotMap& map,
               const QColor& color) {
    PaintRuns(painter, trace, &TraceSegment::points, color,
              [&map](const TracePoint& p) { return map(p.x, p.y); });
}

void PaintBand(QPainter& painter, const ChannelTrace& trace, const CPlotMap& map,
               const QColor& color) {
    QColor fill = color;
    fill.setAlpha(kBandAlpha);
    QList<QRectF> bars;
    for (const TraceSegment& segment : trace.segments) {
        for (const TraceColumn& c : segment.columns) {
            const QPointF high = map(c.x, c.high);
            // On whole pixels: bars that overlap by a fraction would show darker seams.
            bars.append(QRectF(std::round(high.x() - kBarWidth / 2), high.y(), kBarWidth,
                               map(c.x, c.low).y() - high.y()));
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRects(bars.constData(), static_cast<int>(bars.size()));
}

void PaintMean(QPainter& painter, const ChannelTrace& trace, const CPlotMap& map,
               const QColor& color) {
    PaintRuns(painter, trace, &TraceSegment::columns, color,
              [&map](const TraceColumn& c) { return map(c.x, c.mean); });
}

}  // namespace

CPlotMap::CPlotMap(const QRectF& area, double xBegin, double xEnd, double yLow, double yHigh)
    : xBegin_(xBegin),
      yLow_(yLow),
      left_(area.left()),
      bottom_(area.bottom()),
      xScale_(area.width() / (xEnd > xBegin ? xEnd - xBegin : 1.0)),
      yScale_(area.height() / (yHigh > yLow ? yHigh - yLow : 1.0)) {}

void PaintTraces(QPainter& painter, const QRectF& area, const TrendTraces& traces, TraceStyle style,
                 const TraceMaps& maps, const TraceColors& colors) {
    painter.save();
    painter.setClipRect(area);
    if (style == TraceStyle::kBand) {
        // Both bands under both means, so that neither mean is hidden by the other's band.
        PaintBand(painter, traces.voltage, maps.voltage, colors.voltage);
        PaintBand(painter, traces.current, maps.current, colors.current);
        PaintMean(painter, traces.voltage, maps.voltage, colors.voltage);
        PaintMean(painter, traces.current, maps.current, colors.current);
    } else {
        PaintLine(painter, traces.voltage, maps.voltage, colors.voltage);
        PaintLine(painter, traces.current, maps.current, colors.current);
    }
    painter.restore();
}
