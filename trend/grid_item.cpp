// SPDX-License-Identifier: MIT
#include "trend/grid_item.h"

#include <QPainter>

namespace {

// Where the axes' own grid lines lie: above the plot area's background, below the axes.
constexpr double kGridZ = 2;
// A line this close outside the plot area still counts as on its edge.
constexpr double kEdge = 0.5;

}  // namespace

CGridItem::CGridItem() {
    setZValue(kGridZ);
}

void CGridItem::SetLines(const QRectF& area, double xBegin, double xEnd,
                         const std::vector<double>& xs, double yLow, double yHigh,
                         const std::vector<double>& ys) {
    std::vector<QLineF> lines;
    const double xScale = xEnd > xBegin ? area.width() / (xEnd - xBegin) : 0.0;
    const double yScale = yHigh > yLow ? area.height() / (yHigh - yLow) : 0.0;
    for (const double x : xs) {
        const double at = area.left() + (x - xBegin) * xScale;
        if (at >= area.left() - kEdge && at <= area.right() + kEdge) {
            lines.emplace_back(at, area.top(), at, area.bottom());
        }
    }
    for (const double y : ys) {
        const double at = area.bottom() - (y - yLow) * yScale;
        if (at >= area.top() - kEdge && at <= area.bottom() + kEdge) {
            lines.emplace_back(area.left(), at, area.right(), at);
        }
    }
    if (lines == lines_ && area.adjusted(-1, -1, 1, 1) == bounds_) {
        return;
    }
    prepareGeometryChange();
    // A pixel's room around the area for the lines on its edges.
    bounds_ = area.adjusted(-1, -1, 1, 1);
    lines_ = std::move(lines);
    update();
}

void CGridItem::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void CGridItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setPen(QPen(color_, 1));
    painter->drawLines(lines_.data(), static_cast<int>(lines_.size()));
}
