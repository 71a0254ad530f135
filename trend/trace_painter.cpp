// SPDX-License-Identifier: MIT
#include "trend/trace_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "trend/dashes.h"

namespace {

constexpr std::uint8_t kBandAlpha = 60;
// A band is a bar for each pixel column (two pixels wide in the window and the saved image): bars
// fill at a fraction of the cost of one polygon along the whole band.
constexpr double kBarWidth = 2.0;

// A second meter's lines are dashed: long enough to follow a trace's shape, apart enough to
// tell from a solid line.
constexpr double kDash = 6.0;
constexpr double kDashGap = 4.0;

// One polyline per segment, through the point that `pointOf` makes of each of its items.
template <typename Item, typename PointOf>
void PaintRuns(IChartPainter& painter, const ChannelTrace& trace,
               std::vector<Item> TraceSegment::*items, const ChartColor& color, bool dashed,
               PointOf pointOf) {
    std::vector<ChartPoint> line;
    for (const TraceSegment& segment : trace.segments) {
        line.clear();
        for (const Item& item : segment.*items) {
            line.push_back(pointOf(item));
        }
        if (!dashed) {
            painter.Polyline(line, color);
            continue;
        }
        for (const std::vector<ChartPoint>& piece : DashPieces(line, kDash, kDashGap)) {
            painter.Polyline(piece, color);
        }
    }
}

void PaintLine(IChartPainter& painter, const ChannelTrace& trace, const CPlotMap& map,
               const ChartColor& color, bool dashed) {
    PaintRuns(painter, trace, &TraceSegment::points, color, dashed,
              [&map](const TracePoint& p) { return map(p.x, p.y); });
}

void PaintBand(IChartPainter& painter, const ChannelTrace& trace, const CPlotMap& map,
               ChartColor color) {
    color.alpha = kBandAlpha;
    std::vector<ChartRect> bars;
    for (const TraceSegment& segment : trace.segments) {
        const std::vector<TraceColumn>& columns = segment.columns;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const TraceColumn& c = columns[i];
            const ChartPoint high = map(c.x, c.high);
            // On whole pixels: bars that overlap by a fraction would show darker seams. Where
            // the next column with values is further than a bar (summaries of buckets wider
            // than a column), the two bars meet halfway, so that the band has no stripes.
            double left = std::round(high.x - kBarWidth / 2);
            double right = left + kBarWidth;
            if (i > 0) {
                const double before = map(columns[i - 1].x, c.low).x;
                if (high.x - before > kBarWidth) {
                    left = std::round((before + high.x) / 2);
                }
            }
            if (i + 1 < columns.size()) {
                const double after = map(columns[i + 1].x, c.low).x;
                if (after - high.x > kBarWidth) {
                    right = std::round((high.x + after) / 2);
                }
            }
            bars.push_back({left, high.y, std::max(right - left, 1.0), map(c.x, c.low).y - high.y});
        }
    }
    painter.Band(bars, color);
}

void PaintMean(IChartPainter& painter, const ChannelTrace& trace, const CPlotMap& map,
               const ChartColor& color, bool dashed) {
    PaintRuns(painter, trace, &TraceSegment::columns, color, dashed,
              [&map](const TraceColumn& c) { return map(c.x, c.mean); });
}

}  // namespace

CPlotMap::CPlotMap(const ChartRect& area, double xBegin, double xEnd, double yLow, double yHigh)
    : xBegin_(xBegin),
      yLow_(yLow),
      left_(area.left),
      bottom_(area.Bottom()),
      xScale_(area.width / (xEnd > xBegin ? xEnd - xBegin : 1.0)),
      yScale_(area.height / (yHigh > yLow ? yHigh - yLow : 1.0)) {}

void PaintTraces(IChartPainter& painter, const ChartRect& area, const TrendTraces& traces,
                 TraceStyle style, const TraceMaps& maps, const TraceColors& colors) {
    painter.Clip(area);
    struct Channel {
        const ChannelTrace& trace;
        const CPlotMap& map;
        const ChartColor& color;
        bool dashed;
    };
    std::vector<Channel> channels = {{traces.voltage, maps.voltage, colors.voltage, false},
                                     {traces.current, maps.current, colors.current, false},
                                     {traces.power, maps.power, colors.power, false}};
    if (traces.compared) {
        channels.push_back({traces.compared->voltage, maps.voltage, colors.comparedVoltage, true});
        channels.push_back({traces.compared->current, maps.current, colors.comparedCurrent, true});
    }
    if (style == TraceStyle::kBand) {
        // Every band under every mean, so that no mean is hidden by another channel's band.
        for (const auto& c : channels) {
            PaintBand(painter, c.trace, c.map, c.color);
        }
        for (const auto& c : channels) {
            PaintMean(painter, c.trace, c.map, c.color, c.dashed);
        }
    } else {
        for (const auto& c : channels) {
            PaintLine(painter, c.trace, c.map, c.color, c.dashed);
        }
    }
    painter.Unclip();
}
