// SPDX-License-Identifier: MIT
#pragma once
// Room for what the style draws: a control that needs more than its template rectangle grows;
// what it would then cover, right of it or below it, moves on until it has its old gap again;
// frames grow round what they hold, and the dialog grows with its contents. Nothing is clipped,
// nothing that was apart overlaps, and what still fits stays where it was.

#include <QRect>
#include <QSize>
#include <vector>

struct FittedControl {
    QRect rect;          // in: the template's rectangle in pixels; out: where the control goes
    QSize need;          // the least room the control needs; an invalid size needs nothing
    bool frame = false;  // a group box, drawn round the controls that lie inside it
};

// Moves and grows `controls` in place; returns the client size that holds them.
QSize FitControls(std::vector<FittedControl>& controls, QSize client);
