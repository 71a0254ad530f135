// SPDX-License-Identifier: MIT
#pragma once
// What the trend chart is painted with, taken from the palette of the window that paints it: its
// base and text, and line colours apart in hue with enough contrast against that base.

#include <QColor>

#include "trend/chart_painter.h"

class QPalette;

ChartColors ChartColorsFor(const QPalette& palette);
// The WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
