// SPDX-License-Identifier: MIT
#include "trend/chart_frame.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Places and paints everything around the traces: background, grid, axes, legend and title.
// LayOutChart measures the tick labels and leaves room for them, which fixes the plot rectangle.
// PaintChartFrame then needs that layout together with the frame it was made from, as the label
// widths also place the axis titles. The background goes down first, then the grid, then the axes
// and texts above it. Measuring and drawing share one CChartTexts, so a text laid out for the one
// serves the other.
constexpr double kTickLength = 5;
constexpr double kLabelGap = 3;
constexpr double kKeyLength = 20;
constexpr double kKeyWidth = 2;
constexpr double kTitleScale = 1.4;
// Around the whole chart, in lines of text.
constexpr double kMarginLines = 1.0;
// Labels of this many kinds are kept laid out; more are laid out again.
constexpr qsizetype kMostTexts = 256;
// A tick this close outside an axis' range still counts as on its end.
constexpr double kEdge = 0.5;

// One axis along an edge of the plot area: `edge` runs from its low end to its high end, labels
// and title lie beyond the tick marks in the direction `outward`, the title turned by `rotation`.
struct AxisSide {
    // Refers to the scale inside the frame, so an AxisSide must not outlive that frame.
    const AxisScale& scale;
    QColor color;
    QLineF edge;
    QPointF outward;
    double rotation;
    double labelDepth;  // how far the labels reach outward from their anchor
};

double WidestLabel(CChartTexts& texts, const QFont& font, const AxisScale& scale) {
    double widest = 0;
    for (const AxisTick& tick : scale.ticks) {
        widest = std::max(widest,
                          texts.Get(CChartTexts::kLabel, QString::fromStdString(tick.label), font)
                              .size()
                              .width());
    }
    return widest;
}

// Where `value` lies along `edge`, or nothing past its ends.
std::optional<QPointF> OnEdge(const QLineF& edge, const AxisScale& scale, double value) {
    // A scale without extent would divide by zero; it counts as one unit long instead.
    const double span = scale.high > scale.low ? scale.high - scale.low : 1.0;
    // pointAt goes on past the ends for shares below 0 or above 1, hence the check on the distance
    // to both ends. On an edge 200 long for 0 to 10, the value 10.02 lands at 200.4 and stays,
    // while 11 lands at 220 and is dropped.
    const QPointF at = edge.pointAt((value - scale.low) / span);
    if (QLineF(at, edge.p1()).length() > edge.length() + kEdge ||
        QLineF(at, edge.p2()).length() > edge.length() + kEdge) {
        return std::nullopt;
    }
    return at;
}

// A line from `a` to `b` along x or y, one pixel wide on whole pixels, both ends included: filled,
// it costs a fraction of a stroked line.
void Rule(QPainter& painter, const QPointF& a, const QPointF& b, const QColor& color) {
    const QPointF from(std::round(std::min(a.x(), b.x())), std::round(std::min(a.y(), b.y())));
    const QPointF to(std::round(std::max(a.x(), b.x())), std::round(std::max(a.y(), b.y())));
    painter.fillRect(QRectF(from, to + QPointF(1, 1)), color);
}

// `text` with its centre at `centre`, turned by `rotation` degrees.
void DrawTitle(QPainter& painter, CChartTexts& texts, CChartTexts::Role role, const QFont& font,
               const QPointF& centre, double rotation, const QString& text) {
    const QStaticText& title = texts.Get(role, text, font);
    const QSizeF size = title.size();
    painter.save();
    painter.setFont(font);
    // The origin moves to the centre before the rotation, so the text turns about its own middle.
    // The pen is left as the caller set it.
    painter.translate(centre);
    painter.rotate(rotation);
    painter.drawStaticText(QPointF(-size.width() / 2, -size.height() / 2), title);
    painter.restore();
}

void PaintAxis(QPainter& painter, CChartTexts& texts, const ChartLayout& layout,
               const AxisSide& axis) {
    Rule(painter, axis.edge.p1(), axis.edge.p2(), axis.color);
    const QPointF tick = axis.outward * kTickLength;
    const QPointF anchor = axis.outward * (kTickLength + kLabelGap);
    // Serves the labels and, through DrawTitle, the axis title too.
    painter.setPen(axis.color);
    for (const AxisTick& t : axis.scale.ticks) {
        const std::optional<QPointF> at = OnEdge(axis.edge, axis.scale, t.value);
        if (!at) {
            continue;
        }
        Rule(painter, *at, *at + tick, axis.color);
        const QStaticText& label =
            texts.Get(CChartTexts::kLabel, QString::fromStdString(t.label), layout.font);
        // Half the label's size along `outward` is added to the anchor: with the left axis at x =
        // 100 the anchor is at 92, and a label 30 wide has its centre at 77, filling 62 to 92.
        const QSizeF size = label.size();
        // The label's near side, middle, on the anchor.
        const QPointF centre =
            *at + anchor +
            QPointF(axis.outward.x() * size.width() / 2, axis.outward.y() * size.height() / 2);
        painter.drawStaticText(centre - QPointF(size.width() / 2, size.height() / 2), label);
    }
    const double lineHeight = QFontMetricsF(layout.font).height();
    const double titleAt = kTickLength + 2 * kLabelGap + axis.labelDepth + lineHeight / 2;
    DrawTitle(painter, texts, CChartTexts::kAxisTitle, layout.axisTitleFont,
              axis.edge.center() + axis.outward * titleAt, axis.rotation,
              QString::fromStdString(axis.scale.title));
}

void PaintGrid(QPainter& painter, const ChartFrame& frame, const QRectF& plot) {
    const QLineF bottom(plot.bottomLeft(), plot.bottomRight());
    const QLineF left(plot.bottomLeft(), plot.topLeft());
    for (const AxisTick& tick : frame.time.ticks) {
        if (const auto at = OnEdge(bottom, frame.time, tick.value)) {
            Rule(painter, QPointF(at->x(), plot.top()), *at, frame.colors.grid);
        }
    }
    // The current axis' ticks lie on the voltage axis' ones.
    for (const AxisTick& tick : frame.voltage.ticks) {
        if (const auto at = OnEdge(left, frame.voltage, tick.value)) {
            Rule(painter, *at, QPointF(plot.right(), at->y()), frame.colors.grid);
        }
    }
}

void PaintLegend(QPainter& painter, CChartTexts& texts, const ChartFrame& frame,
                 const ChartLayout& layout) {
    const struct {
        const QStaticText& name;
        QColor color;
    } keys[] = {{texts.Get(CChartTexts::kLabel, QStringLiteral("voltage"), layout.font),
                 frame.colors.lines.voltage},
                {texts.Get(CChartTexts::kLabel, QStringLiteral("current"), layout.font),
                 frame.colors.lines.current}};
    const double spacing = QFontMetricsF(layout.font).height();
    // Starts one spacing short to cancel the one added after the last key. With a spacing of 16
    // and names 40 and 42 wide: -16 + 79 + 81 = 144.
    double width = -spacing;
    for (const auto& key : keys) {
        width += kKeyLength + kLabelGap + key.name.size().width() + spacing;
    }
    double x = layout.bounds.center().x() - width / 2;
    // The middle of the legend's line; both the colour bar and the name are centred on it.
    const double y = layout.legendTop + spacing / 2;
    painter.setPen(frame.colors.text);
    for (const auto& key : keys) {
        painter.fillRect(QRectF(x, y - kKeyWidth / 2, kKeyLength, kKeyWidth), key.color);
        x += kKeyLength + kLabelGap;
        painter.drawStaticText(QPointF(x, y - key.name.size().height() / 2), key.name);
        x += key.name.size().width() + spacing;
    }
}

}  // namespace

ChartLayout LayOutChart(const ChartFrame& frame, const QRectF& bounds, const QFont& font,
                        CChartTexts& texts) {
    ChartLayout layout{bounds, {}, font, font, font};
    layout.axisTitleFont.setBold(true);
    // Qt gives a point size of -1 for a font set in pixels, which then has to be scaled in pixels.
    if (font.pointSizeF() > 0) {
        layout.titleFont.setPointSizeF(font.pointSizeF() * kTitleScale);
    } else {
        layout.titleFont.setPixelSize(
            static_cast<int>(std::lround(font.pixelSize() * kTitleScale)));
    }
    const QFontMetricsF metrics(font);
    const double line = metrics.height();
    const double margin = line * kMarginLines;
    double top = bounds.top() + margin;
    if (!frame.title.isEmpty()) {
        top += QFontMetricsF(layout.titleFont).height() + line / 2;
    }
    layout.legendTop = top;
    top += line * 1.5;
    // Beyond each edge: tick marks, labels, the axis title and a margin.
    const double beyondTicks = kTickLength + 2 * kLabelGap + line + margin;
    layout.leftLabels = WidestLabel(texts, font, frame.voltage);
    layout.rightLabels = WidestLabel(texts, font, frame.current);
    const double left = bounds.left() + beyondTicks + layout.leftLabels;
    const double right = bounds.right() - beyondTicks - layout.rightLabels;
    // The extra line is the depth of the time labels, which extend downwards by their height, not
    // their width.
    const double bottom = bounds.bottom() - beyondTicks - line;
    // Whole pixels make the plot's edges agree with the lines Rule draws. Bounds too small for the
    // labels still give a plot one pixel wide and high, never an inverted one.
    layout.plot = QRectF(
        QPointF(std::round(left), std::round(top)),
        QPointF(std::round(std::max(left + 1, right)), std::round(std::max(top + 1, bottom))));
    return layout;
}

void PaintChartFrame(QPainter& painter, const ChartFrame& frame, const ChartLayout& layout,
                     CChartTexts& texts) {
    painter.save();
    painter.fillRect(layout.bounds, frame.colors.background);
    const QRectF& plot = layout.plot;
    PaintGrid(painter, frame, plot);

    // Must be the font the labels were laid out with; DrawTitle changes it only between its save
    // and restore.
    painter.setFont(layout.font);
    const QFontMetricsF metrics(layout.font);
    // Each edge starts at the low end of its scale, so the value axes go from bottom to top.
    const AxisSide axes[] = {
        {frame.time, frame.colors.text, QLineF(plot.bottomLeft(), plot.bottomRight()),
         QPointF(0, 1), 0, metrics.height()},
        {frame.voltage, frame.colors.lines.voltage, QLineF(plot.bottomLeft(), plot.topLeft()),
         QPointF(-1, 0), -90, layout.leftLabels},
        {frame.current, frame.colors.lines.current, QLineF(plot.bottomRight(), plot.topRight()),
         QPointF(1, 0), 90, layout.rightLabels},
    };
    for (const AxisSide& axis : axes) {
        PaintAxis(painter, texts, layout, axis);
    }
    PaintLegend(painter, texts, frame, layout);

    if (!frame.title.isEmpty()) {
        painter.setPen(frame.colors.text);
        // The same margin as in LayOutChart, so the title fills the height set aside there and
        // ends half a line above the legend.
        const double top = layout.bounds.top() + metrics.height() * kMarginLines;
        DrawTitle(
            painter, texts, CChartTexts::kTitle, layout.titleFont,
            QPointF(layout.bounds.center().x(), top + QFontMetricsF(layout.titleFont).height() / 2),
            0, frame.title);
    }
    painter.restore();
}

const QStaticText& CChartTexts::Get(Role role, const QString& text, const QFont& font) {
    Kept& kept = kept_[role];
    // A laid-out text fits one font only, so another font drops what the role holds. Each role has
    // its own store, so titles and labels in different fonts do not displace each other.
    if (font != kept.font || kept.texts.size() >= kMostTexts) {
        kept.texts.clear();
        kept.font = font;
    }
    auto found = kept.texts.find(text);
    if (found == kept.texts.end()) {
        QStaticText laid(text);
        // Otherwise Qt would guess the format, and a title that looks like markup would be shown
        // as rich text.
        laid.setTextFormat(Qt::PlainText);
        // Lays the text out now, so that size() is measured in this font.
        laid.prepare(QTransform(), font);
        found = kept.texts.insert(text, laid);
    }
    return *found;
}
