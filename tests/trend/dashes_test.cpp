// SPDX-License-Identifier: MIT
#include "trend/dashes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Pieces = std::vector<std::vector<ChartPoint>>;

double Length(const std::vector<ChartPoint>& piece) {
    double length = 0;
    for (std::size_t i = 1; i < piece.size(); ++i) {
        length += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
    }
    return length;
}

TEST(Dashes, ThePatternRunsOnAlongTheLineAndAroundItsCorners) {
    struct Case {
        const char* what;
        std::vector<ChartPoint> line;
        std::vector<double> lengths;  // of each piece
        std::vector<ChartPoint> starts;
    };
    const Case cases[] = {
        {"straight", {{0, 0}, {25, 0}}, {6, 6, 5}, {{0, 0}, {10, 0}, {20, 0}}},
        // The dash begun before the corner goes on after it, the gap too.
        {"corner", {{0, 0}, {8, 0}, {8, 10}}, {6, 6}, {{0, 0}, {8, 2}}},
        // Many short steps, as a trace through its columns has: still 6 on, 4 off.
        {"steps",
         {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {12, 0}},
         {6, 2},
         {{0, 0}, {10, 0}}},
        // A dash would begin at the very end: it has no length and is left out.
        {"ends on a gap", {{0, 0}, {10, 0}}, {6}, {{0, 0}}},
        {"a dot", {{3, 4}}, {0}, {{3, 4}}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pieces pieces = DashPieces(c.line, 6, 4);
        ASSERT_EQ(pieces.size(), c.lengths.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(Length(pieces[i]), c.lengths[i], 1e-9) << i;
            EXPECT_NEAR(pieces[i].front().x, c.starts[i].x, 1e-9) << i;
            EXPECT_NEAR(pieces[i].front().y, c.starts[i].y, 1e-9) << i;
        }
    }
}

}  // namespace
