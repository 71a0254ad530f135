// SPDX-License-Identifier: MIT
#include "trend/trace_item.h"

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

}  // namespace

CTraceItem::CTraceItem() {
    // Above the grid and the axes, below the legend.
    setZValue(4);
}

void CTraceItem::Show(const TrendTraces& traces, TraceStyle style) {
    traces_ = traces;
    style_ = style;
    update();
}

void CTraceItem::SetArea(const QRectF& area, double xBegin, double xEnd, double voltageLow,
                         double voltageHigh, double currentLow, double currentHigh) {
    if (area != area_) {
        prepareGeometryChange();
        area_ = area;
    }
    xBegin_ = xBegin;
    xEnd_ = xEnd;
    voltageLow_ = voltageLow;
    voltageHigh_ = voltageHigh;
    currentLow_ = currentLow;
    currentHigh_ = currentHigh;
    update();
}

void CTraceItem::SetColors(const TraceColors& colors) {
    colors_ = colors;
    update();
}

CTraceItem::Map CTraceItem::MapFor(double low, double high) const {
    const double xSpan = xEnd_ > xBegin_ ? xEnd_ - xBegin_ : 1.0;
    const double ySpan = high > low ? high - low : 1.0;
    return {
        xBegin_, low, area_.left(), area_.bottom(), area_.width() / xSpan, area_.height() / ySpan};
}

void CTraceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setClipRect(area_);
    const Map voltage = MapFor(voltageLow_, voltageHigh_);
    const Map current = MapFor(currentLow_, currentHigh_);
    if (style_ == TraceStyle::kBand) {
        // Both bands under both means, so that neither mean is hidden by the other's band.
        PaintBand(*painter, traces_.voltage, voltage, colors_.voltage);
        PaintBand(*painter, traces_.current, current, colors_.current);
        PaintMean(*painter, traces_.voltage, voltage, colors_.voltage);
        PaintMean(*painter, traces_.current, current, colors_.current);
    } else {
        PaintLine(*painter, traces_.voltage, voltage, colors_.voltage);
        PaintLine(*painter, traces_.current, current, colors_.current);
    }
    painter->restore();
}

void CTraceItem::PaintLine(QPainter& painter, const ChannelTrace& trace, const Map& map,
                           const QColor& color) const {
    painter.setPen(QPen(color, kLineWidth));
    painter.setBrush(color);
    QPolygonF line;
    for (const TraceSegment& segment : trace.segments) {
        line.clear();
        for (const TracePoint& p : segment.points) {
            line.append(map(p.x, p.y));
        }
        DrawRun(painter, line);
    }
}

void CTraceItem::PaintBand(QPainter& painter, const ChannelTrace& trace, const Map& map,
                           const QColor& color) const {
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

void CTraceItem::PaintMean(QPainter& painter, const ChannelTrace& trace, const Map& map,
                           const QColor& color) const {
    painter.setPen(QPen(color, kLineWidth));
    painter.setBrush(color);
    QPolygonF line;
    for (const TraceSegment& segment : trace.segments) {
        line.clear();
        for (const TraceColumn& c : segment.columns) {
            line.append(map(c.x, c.mean));
        }
        DrawRun(painter, line);
    }
}
