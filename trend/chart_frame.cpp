// SPDX-License-Identifier: MIT
#include "trend/chart_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr double kTickLength = 5;
constexpr double kLabelGap = 3;
constexpr double kKeyLength = 20;
constexpr double kKeyWidth = 2;
// Around the whole chart, in lines of text.
constexpr double kMarginLines = 1.0;
// A tick this close outside an axis' range still counts as on its end.
constexpr double kEdge = 0.5;

ChartPoint operator+(const ChartPoint& a, const ChartPoint& b) {
    return {a.x + b.x, a.y + b.y};
}

ChartPoint operator*(const ChartPoint& a, double k) {
    return {a.x * k, a.y * k};
}

double Distance(const ChartPoint& a, const ChartPoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// A straight edge of the plot area from `from` to `to`.
struct Edge {
    ChartPoint from;
    ChartPoint to;

    ChartPoint At(double share) const {
        return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
    }
    double Length() const { return Distance(from, to); }
};

// One axis along an edge of the plot area: `edge` runs from its low end to its high end, labels
// and title lie beyond the tick marks in the direction `outward`, the title turned by `rotation`.
struct AxisSide {
    const AxisScale& scale;
    ChartColor color;
    Edge edge;
    ChartPoint outward;
    double rotation;
    double labelDepth;  // how far the labels reach outward from their anchor
};

double WidestLabel(const IChartMeasure& measure, const AxisScale& scale) {
    double widest = 0;
    for (const AxisTick& tick : scale.ticks) {
        widest = std::max(widest, measure.MeasureText(tick.label, ChartFont::kLabel).width);
    }
    return widest;
}

// Where `value` lies along `edge`, or nothing past its ends.
std::optional<ChartPoint> OnEdge(const Edge& edge, const AxisScale& scale, double value) {
    const double span = scale.high > scale.low ? scale.high - scale.low : 1.0;
    const ChartPoint at = edge.At((value - scale.low) / span);
    const double length = edge.Length();
    if (Distance(at, edge.from) > length + kEdge || Distance(at, edge.to) > length + kEdge) {
        return std::nullopt;
    }
    return at;
}

// A line from `a` to `b` along x or y, one pixel wide on whole pixels, both ends included: filled,
// it costs a fraction of a stroked line.
void Rule(IChartPainter& painter, const ChartPoint& a, const ChartPoint& b,
          const ChartColor& color) {
    const double left = std::round(std::min(a.x, b.x));
    const double top = std::round(std::min(a.y, b.y));
    const double right = std::round(std::max(a.x, b.x));
    const double bottom = std::round(std::max(a.y, b.y));
    painter.Fill({left, top, right + 1 - left, bottom + 1 - top}, color);
}

void PaintAxis(IChartPainter& painter, const AxisSide& axis) {
    Rule(painter, axis.edge.from, axis.edge.to, axis.color);
    const ChartPoint tick = axis.outward * kTickLength;
    const ChartPoint anchor = axis.outward * (kTickLength + kLabelGap);
    for (const AxisTick& t : axis.scale.ticks) {
        const std::optional<ChartPoint> at = OnEdge(axis.edge, axis.scale, t.value);
        if (!at) {
            continue;
        }
        Rule(painter, *at, *at + tick, axis.color);
        const ChartSize size = painter.MeasureText(t.label, ChartFont::kLabel);
        // The label's near side, middle, on the anchor.
        const ChartPoint centre =
            *at + anchor +
            ChartPoint{axis.outward.x * size.width / 2, axis.outward.y * size.height / 2};
        painter.Text(t.label, ChartFont::kLabel, centre, 0, axis.color);
    }
    const double lineHeight = painter.LineHeight(ChartFont::kLabel);
    const double titleAt = kTickLength + 2 * kLabelGap + axis.labelDepth + lineHeight / 2;
    const ChartPoint middle = axis.edge.At(0.5);
    painter.Text(axis.scale.title, ChartFont::kAxisTitle, middle + axis.outward * titleAt,
                 axis.rotation, axis.color);
}

void PaintGrid(IChartPainter& painter, const ChartFrame& frame, const ChartRect& plot) {
    const Edge bottom{{plot.left, plot.Bottom()}, {plot.Right(), plot.Bottom()}};
    const Edge left{{plot.left, plot.Bottom()}, {plot.left, plot.top}};
    for (const AxisTick& tick : frame.time.ticks) {
        if (const auto at = OnEdge(bottom, frame.time, tick.value)) {
            Rule(painter, {at->x, plot.top}, *at, frame.colors.grid);
        }
    }
    // The current axis' ticks lie on the voltage axis' ones.
    for (const AxisTick& tick : frame.voltage.ticks) {
        if (const auto at = OnEdge(left, frame.voltage, tick.value)) {
            Rule(painter, *at, {plot.Right(), at->y}, frame.colors.grid);
        }
    }
}

struct LegendKey {
    std::string name;
    ChartColor color;
    bool dashed = false;
};

// A key's line: solid, or in dashes as the second meter's traces are.
void PaintKey(IChartPainter& painter, double x, double y, const LegendKey& key) {
    constexpr double kPieces = 3;
    const double piece = key.dashed ? kKeyLength / (2 * kPieces - 1) : kKeyLength;
    for (double at = 0; at + piece <= kKeyLength + 0.01; at += 2 * piece) {
        painter.Fill({x + at, y - kKeyWidth / 2, piece, kKeyWidth}, key.color);
    }
}

// One row of the legend, centred, at `y`: `heading` (none when empty), then each key.
void PaintLegendRow(IChartPainter& painter, const ChartFrame& frame, const ChartLayout& layout,
                    double y, const std::string& heading, std::span<const LegendKey> keys) {
    const double spacing = painter.LineHeight(ChartFont::kLabel);
    std::vector<ChartSize> sizes;
    double width = -spacing;
    const ChartSize headingSize = painter.MeasureText(heading, ChartFont::kAxisTitle);
    if (!heading.empty()) {
        width += headingSize.width + spacing;
    }
    for (const LegendKey& key : keys) {
        sizes.push_back(painter.MeasureText(key.name, ChartFont::kLabel));
        width += kKeyLength + kLabelGap + sizes.back().width + spacing;
    }
    double x = layout.bounds.Centre().x - width / 2;
    if (!heading.empty()) {
        painter.Text(heading, ChartFont::kAxisTitle, {x + headingSize.width / 2, y}, 0,
                     frame.colors.text);
        x += headingSize.width + spacing;
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        PaintKey(painter, x, y, keys[k]);
        x += kKeyLength + kLabelGap;
        painter.Text(keys[k].name, ChartFont::kLabel, {x + sizes[k].width / 2, y}, 0,
                     frame.colors.text);
        x += sizes[k].width + spacing;
    }
}

void PaintLegend(IChartPainter& painter, const ChartFrame& frame, const ChartLayout& layout) {
    const TraceColors& lines = frame.colors.lines;
    const LegendKey keys[] = {
        {"voltage", lines.voltage}, {"current", lines.current}, {"power", lines.power}};
    // The power's key only with its trace.
    const std::size_t shown = frame.power != nullptr ? std::size(keys) : 2;
    const double line = painter.LineHeight(ChartFont::kLabel);
    const double y = layout.legendTop + line / 2;
    if (frame.comparedMeter.empty()) {
        PaintLegendRow(painter, frame, layout, y, {}, std::span(keys, shown));
        return;
    }
    PaintLegendRow(painter, frame, layout, y, frame.shownMeter, std::span(keys, shown));
    const LegendKey compared[] = {{"voltage", lines.comparedVoltage, true},
                                  {"current", lines.comparedCurrent, true}};
    PaintLegendRow(painter, frame, layout, y + line, frame.comparedMeter, compared);
}

}  // namespace

ChartLayout LayOutChart(const ChartFrame& frame, const ChartRect& bounds,
                        const IChartMeasure& measure) {
    ChartLayout layout{bounds, {}};
    const double line = measure.LineHeight(ChartFont::kLabel);
    const double margin = line * kMarginLines;
    double top = bounds.top + margin;
    if (!frame.title.empty()) {
        top += measure.LineHeight(ChartFont::kTitle) + line / 2;
    }
    layout.legendTop = top;
    // A second row for a second meter.
    top += line * (frame.comparedMeter.empty() ? 1.5 : 2.5);
    // Beyond each edge: tick marks, labels, the axis title and a margin.
    const double beyondTicks = kTickLength + 2 * kLabelGap + line + margin;
    layout.leftLabels = WidestLabel(measure, frame.voltage);
    layout.rightLabels = WidestLabel(measure, frame.current);
    const double left = bounds.left + beyondTicks + layout.leftLabels;
    double right = bounds.Right() - beyondTicks - layout.rightLabels;
    if (frame.power != nullptr) {
        // Beyond the current axis' title, with a gap, as it is laid out.
        layout.powerLabels = WidestLabel(measure, *frame.power);
        layout.powerOffset = kTickLength + 4 * kLabelGap + layout.rightLabels + line;
        right -= kTickLength + 4 * kLabelGap + layout.powerLabels + line;
    }
    const double bottom = bounds.Bottom() - beyondTicks - line;
    const double plotLeft = std::round(left);
    const double plotTop = std::round(top);
    layout.plot = {plotLeft, plotTop, std::round(std::max(left + 1, right)) - plotLeft,
                   std::round(std::max(top + 1, bottom)) - plotTop};
    return layout;
}

void PaintChartFrame(IChartPainter& painter, const ChartFrame& frame, const ChartLayout& layout) {
    painter.Fill(layout.bounds, frame.colors.background);
    const ChartRect& plot = layout.plot;
    PaintGrid(painter, frame, plot);

    const double line = painter.LineHeight(ChartFont::kLabel);
    const AxisSide axes[] = {
        {frame.time,
         frame.colors.text,
         {{plot.left, plot.Bottom()}, {plot.Right(), plot.Bottom()}},
         {0, 1},
         0,
         line},
        {frame.voltage,
         frame.colors.lines.voltage,
         {{plot.left, plot.Bottom()}, {plot.left, plot.top}},
         {-1, 0},
         -90,
         layout.leftLabels},
        {frame.current,
         frame.colors.lines.current,
         {{plot.Right(), plot.Bottom()}, {plot.Right(), plot.top}},
         {1, 0},
         90,
         layout.rightLabels},
    };
    for (const AxisSide& axis : axes) {
        PaintAxis(painter, axis);
    }
    if (frame.power != nullptr) {
        const double x = plot.Right() + layout.powerOffset;
        PaintAxis(painter, {*frame.power,
                            frame.colors.lines.power,
                            {{x, plot.Bottom()}, {x, plot.top}},
                            {1, 0},
                            90,
                            layout.powerLabels});
    }
    PaintLegend(painter, frame, layout);

    if (!frame.title.empty()) {
        const double top = layout.bounds.top + line * kMarginLines;
        painter.Text(frame.title, ChartFont::kTitle,
                     {layout.bounds.Centre().x, top + painter.LineHeight(ChartFont::kTitle) / 2}, 0,
                     frame.colors.text);
    }
}
