// SPDX-License-Identifier: MIT
#include "resources/control_fit.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace {

// Far more than any template needs: each pass moves at least one control further on.
constexpr int kMaxPasses = 200;

int RightEdge(const QRect& r) {
    return r.x() + r.width();
}
int BottomEdge(const QRect& r) {
    return r.y() + r.height();
}

// How far `b` must move, right or down, to clear `a` again with the gap it had in the template;
// 0 when it lay before `a` in both directions (then it is `a` that moves, seen from `b`).
QPoint Clearance(const QRect& a, const QRect& b, const QRect& aWas, const QRect& bWas) {
    int right = INT_MAX;
    int down = INT_MAX;
    if (bWas.x() >= RightEdge(aWas)) {
        right = RightEdge(a) + (bWas.x() - RightEdge(aWas)) - b.x();
    }
    if (bWas.y() >= BottomEdge(aWas)) {
        down = BottomEdge(a) + (bWas.y() - BottomEdge(aWas)) - b.y();
    }
    if (right == INT_MAX && down == INT_MAX) {
        return {};
    }
    return right <= down ? QPoint(right, 0) : QPoint(0, down);
}

}  // namespace

QSize FitControls(std::vector<FittedControl>& controls, QSize client) {
    const std::size_t count = controls.size();
    std::vector<QRect> was(count);
    for (std::size_t i = 0; i < count; ++i) {
        was[i] = controls[i].rect;
    }
    // What each frame holds stays inside it, at least as far from its right and lower border as
    // the closest of them was.
    std::vector<std::vector<std::size_t>> held(count);
    std::vector<QSize> border(count);
    for (std::size_t f = 0; f < count; ++f) {
        if (!controls[f].frame) {
            continue;
        }
        border[f] = was[f].size();
        for (std::size_t c = 0; c < count; ++c) {
            if (c != f && was[f].contains(was[c])) {
                held[f].push_back(c);
                border[f] = border[f].boundedTo(QSize(RightEdge(was[f]) - RightEdge(was[c]),
                                                      BottomEdge(was[f]) - BottomEdge(was[c])));
            }
        }
    }
    const auto move = [&](std::size_t i, QPoint by) {
        controls[i].rect.translate(by);
        for (std::size_t c : held[i]) {
            controls[c].rect.translate(by);
        }
    };

    for (FittedControl& c : controls) {
        c.rect.setWidth(std::max(c.rect.width(), c.need.width()));
        c.rect.setHeight(std::max(c.rect.height(), c.need.height()));
    }
    bool moved = true;
    for (int pass = 0; moved && pass < kMaxPasses; ++pass) {
        moved = false;
        for (std::size_t a = 0; a < count; ++a) {
            for (std::size_t b = 0; b < count; ++b) {
                // Controls the template itself lets overlap (a frame and what it holds, text
                // beside text) are left as they are.
                if (a == b || was[a].intersects(was[b]) ||
                    !controls[a].rect.intersects(controls[b].rect)) {
                    continue;
                }
                const QPoint by = Clearance(controls[a].rect, controls[b].rect, was[a], was[b]);
                if (!by.isNull()) {
                    move(b, by);
                    moved = true;
                }
            }
        }
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t c : held[f]) {
                QRect& frame = controls[f].rect;
                const QRect& inside = controls[c].rect;
                const int right = RightEdge(inside) + border[f].width();
                const int bottom = BottomEdge(inside) + border[f].height();
                if (right > RightEdge(frame) || bottom > BottomEdge(frame)) {
                    frame.setWidth(std::max(frame.width(), right - frame.x()));
                    frame.setHeight(std::max(frame.height(), bottom - frame.y()));
                    moved = true;
                }
            }
        }
    }

    // The dialog grows by as much as its contents reach further than they did.
    int reachWas = 0;
    int reach = 0;
    int depthWas = 0;
    int depth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        reachWas = std::max(reachWas, RightEdge(was[i]));
        reach = std::max(reach, RightEdge(controls[i].rect));
        depthWas = std::max(depthWas, BottomEdge(was[i]));
        depth = std::max(depth, BottomEdge(controls[i].rect));
    }
    return {client.width() + std::max(0, reach - reachWas),
            client.height() + std::max(0, depth - depthWas)};
}
