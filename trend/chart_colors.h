// SPDX-License-Identifier: MIT
#pragma once
// What the trend chart is painted with, taken from the desktop's palette: its base and text, and
// line colours apart in hue with enough contrast against that base.

#include <QColor>

#include "trend/trace_painter.h"

class QPalette;

struct ChartColors {
    QColor background;
    QColor text;
    QColor grid;
    TraceColors lines;

    bool operator==(const ChartColors&) const = default;
};

ChartColors ChartColorsFor(const QPalette& palette);
// The WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
