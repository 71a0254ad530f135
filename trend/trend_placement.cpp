// SPDX-License-Identifier: MIT
#include "trend/trend_placement.h"

#include <algorithm>

namespace {

// A little air between the two windows.
constexpr int kGap = 8;

// The room of `available` on one side of `main`.
using SideRoom = QRect (*)(const QRect& main, const QRect& available);

constexpr SideRoom kSides[] = {
    [](const QRect& main, const QRect& available) {  // right
        return QRect(QPoint(main.right() + 1 + kGap, available.top()), available.bottomRight());
    },
    [](const QRect& main, const QRect& available) {  // left
        return QRect(available.topLeft(), QPoint(main.left() - 1 - kGap, available.bottom()));
    },
    [](const QRect& main, const QRect& available) {  // below
        return QRect(QPoint(available.left(), main.bottom() + 1 + kGap), available.bottomRight());
    },
};

bool Holds(const QRect& room, QSize size) {
    return room.width() >= size.width() && room.height() >= size.height();
}

// `size` inside `room`, as near to the main window's top left as the room allows: right next to
// the main window, level with its top where the screen is tall enough.
QRect PlaceIn(const QRect& room, QSize size, const QRect& main) {
    size = size.boundedTo(room.size());
    const int x = std::clamp(main.left(), room.left(), room.right() + 1 - size.width());
    const int y = std::clamp(main.top(), room.top(), room.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

int Covered(const QRect& frame, const QRect& main) {
    const QRect both = frame.intersected(main);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

}  // namespace

QRect TrendWindowFrame(const QRect& main, const QRect& available, QSize wanted, QSize smallest) {
    for (const QSize size : {wanted, smallest.boundedTo(wanted)}) {
        for (const SideRoom side : kSides) {
            const QRect room = side(main, available).intersected(available);
            if (Holds(room, size)) {
                return PlaceIn(room, wanted, main);
            }
        }
    }
    // No room beside it: the corner of the screen where the least of it is covered, at the
    // smallest size if that covers less.
    QRect best;
    for (const QSize wish : {wanted, smallest.boundedTo(wanted)}) {
        const QSize size = wish.boundedTo(available.size());
        const QPoint corners[] = {
            {available.right() + 1 - size.width(), available.top()},
            {available.left(), available.top()},
            {available.right() + 1 - size.width(), available.bottom() + 1 - size.height()},
            {available.left(), available.bottom() + 1 - size.height()},
        };
        for (const QPoint& corner : corners) {
            const QRect frame(corner, size);
            if (best.isNull() || Covered(frame, main) < Covered(best, main)) {
                best = frame;
            }
        }
    }
    return best;
}
