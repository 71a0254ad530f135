// SPDX-License-Identifier: MIT
#pragma once
// How much of the main window another window covers, and the least that a window of a given size
// can cover anywhere on the screen, every position tried: what the trend window's placement is
// checked against.

#include <QRect>
#include <QSize>
#include <algorithm>

// How far the spans [a, a + aLength) and [b, b + bLength) overlap.
inline int SharedSpan(int a, int aLength, int b, int bLength) {
    return std::max(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

inline int CoveredArea(const QRect& frame, const QRect& main) {
    return SharedSpan(frame.x(), frame.width(), main.x(), main.width()) *
           SharedSpan(frame.y(), frame.height(), main.y(), main.height());
}

// What two rectangles share is what they share across times what they share down, so the least
// is the least across, over every left edge, times the least down, over every top edge. A size
// larger than the screen is taken at the screen's size.
inline int LeastCoveredArea(QSize size, const QRect& screen, const QRect& main) {
    size = size.boundedTo(screen.size());
    int across = main.width();
    for (int x = screen.left(); x + size.width() <= screen.right() + 1; ++x) {
        across = std::min(across, SharedSpan(x, size.width(), main.x(), main.width()));
    }
    int down = main.height();
    for (int y = screen.top(); y + size.height() <= screen.bottom() + 1; ++y) {
        down = std::min(down, SharedSpan(y, size.height(), main.y(), main.height()));
    }
    return across * down;
}
