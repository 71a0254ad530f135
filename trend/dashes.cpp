// SPDX-License-Identifier: MIT
#include "trend/dashes.h"

#include <cmath>

std::vector<std::vector<ChartPoint>> DashPieces(std::span<const ChartPoint> points, double dash,
                                                double gap) {
    std::vector<std::vector<ChartPoint>> pieces;
    if (points.size() == 1) {
        pieces.push_back({points[0]});
        return pieces;
    }
    if (points.empty() || dash <= 0) {
        return pieces;
    }
    bool drawing = true;
    double left = dash;  // of the dash or gap under way
    pieces.push_back({points[0]});
    for (std::size_t i = 1; i < points.size(); ++i) {
        ChartPoint from = points[i - 1];
        const ChartPoint& to = points[i];
        double length = std::hypot(to.x - from.x, to.y - from.y);
        while (length > left) {
            const double share = left / length;
            from = {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
            length -= left;
            if (drawing) {
                pieces.back().push_back(from);
            } else {
                pieces.push_back({from});
            }
            drawing = !drawing;
            left = drawing ? dash : gap;
        }
        left -= length;
        if (drawing) {
            pieces.back().push_back(to);
        }
    }
    // A dash begun at the very end has no length.
    if (drawing && pieces.back().size() < 2) {
        pieces.pop_back();
    }
    return pieces;
}
