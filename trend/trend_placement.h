// SPDX-License-Identifier: MIT
#pragma once
// Where the trend window opens: beside the main window, so that the readings stay in sight.

#include <QRect>
#include <QSize>

// The frame of a window of frame size `wanted` (and at least `smallest`) beside `main`: to its
// right, else to its left, else below it, inside `available` (the screen less its panels). Where
// none of the three has room even for `smallest`, the window goes where it covers the least of the
// main window, still inside `available`.
QRect TrendWindowFrame(const QRect& main, const QRect& available, QSize wanted, QSize smallest);
