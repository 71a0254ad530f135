// SPDX-License-Identifier: MIT
#pragma once
// The frame of the trend chart around its plot area: background, an optional title, the legend,
// the grid, and the three axes with their lines, tick marks, labels and titles. It changes only
// with the axes, the colours, the title and the size, so a window can keep it painted.

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include "trend/axis_ticks.h"
#include "trend/chart_colors.h"

class QPainter;

// What the frame shows.
struct ChartFrame {
    const AxisScale& time;
    const AxisScale& voltage;
    const AxisScale& current;
    const ChartColors& colors;
    const QString& title;  // none when empty
};

// Where the frame's parts go in `bounds`.
struct ChartLayout {
    QRectF bounds;
    QRectF plot;  // on whole pixels
    QFont font;
    QFont axisTitleFont;
    QFont titleFont;
    double legendTop = 0;
    // The widest tick label of the value axes, left and right.
    double leftLabels = 0;
    double rightLabels = 0;
};

// The chart's texts laid out once and kept: when an axis moves, most of its labels stay what they
// were, and the titles and legend stay the same.
class CChartTexts {
  public:
    enum Role { kLabel, kAxisTitle, kTitle, kRoles };

    // `text` laid out in `font`; the role's texts in another font are dropped.
    const QStaticText& Get(Role role, const QString& text, const QFont& font);

  private:
    struct Kept {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    Kept kept_[kRoles];
};

// The plot area is what the labels and titles, in `font`, leave of `bounds`.
ChartLayout LayOutChart(const ChartFrame& frame, const QRectF& bounds, const QFont& font,
                        CChartTexts& texts);
void PaintChartFrame(QPainter& painter, const ChartFrame& frame, const ChartLayout& layout,
                     CChartTexts& texts);
