// SPDX-License-Identifier: MIT
#pragma once
// The chart's grid, painted by one item in a single call: a graphics item per grid line costs a
// stroked outline for its bounds each time the traces over it are repainted.

#include <QColor>
#include <QGraphicsItem>
#include <QRectF>
#include <vector>

class CGridItem : public QGraphicsItem {
  public:
    CGridItem();

    // Vertical lines at `xs` over x from `xBegin` to `xEnd`, horizontal ones at `ys` over y from
    // `yLow` to `yHigh`, in the plot area `area` (in the chart's coordinates).
    void SetLines(const QRectF& area, double xBegin, double xEnd, const std::vector<double>& xs,
                  double yLow, double yHigh, const std::vector<double>& ys);
    void SetColor(const QColor& color);

    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    std::vector<QLineF> lines_;
    QRectF bounds_;
    QColor color_;
};
