// SPDX-License-Identifier: MIT
// tolvex_bench_trend: what a full hour of history costs, in memory and per redraw of the trend
// window. Offscreen, one process:
//   1. a bare dialog shown (the program without history, as far as memory goes);
//   2. the history filled with 17,600 readings at the meter's pace, ending now;
//   3. the trend window open on the last 60 minutes and drawn;
// then the time of a redraw of each span, the chart's work included (mean of 40). With
// --no-current-every N every Nth reading has no current value, which breaks the current's line.
//
//   tolvex_bench_trend [--no-current-every N]

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/rss.h"
#include "sinks/clock.h"
#include "trend/trend_history.h"
#include "trend/trend_view.h"
#include "trend/trend_window.h"

namespace {

MeterReading Reading(int i, int noCurrentEvery) {
    MeterReading r;
    r.voltageLetter = 'D';
    r.voltage = 12000 + static_cast<std::int32_t>(500 * std::sin(i / 300.0)) + i % 7;
    r.voltageMark = '+';
    r.currentLetter = 'A';
    r.current = 20000 + static_cast<std::int32_t>(3000 * std::sin(i / 170.0)) + i % 11;
    r.currentMark = '~';
    r.currentKnown = noCurrentEvery <= 0 || i % noCurrentEvery != noCurrentEvery - 1;
    r.currentLetter = r.currentKnown ? 'A' : 'X';
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int noCurrentEvery = 0;
    if (argc == 3 && std::string(argv[1]) == "--no-current-every") {
        noCurrentEvery = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: tolvex_bench_trend [--no-current-every N]\n");
        return 2;
    }
    QDialog bare;
    bare.resize(300, 300);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        std::fprintf(stderr, "tolvex_bench_trend: no window\n");
        return 1;
    }
    QApplication::processEvents();
    const double baseline = RssMb();

    CTrendHistory history;
    const Stamp now = SystemClock().Now();
    const auto count = static_cast<int>(kTrendHistoryCapacity);
    for (int i = 0; i < count; ++i) {
        // 394 bytes a frame at 1920 bytes a second.
        const std::int64_t ago = static_cast<std::int64_t>(count - i) * 394000 / 1920;
        history.Add(WallMs(now) - ago, MonotonicMs(now) - ago, Reading(i, noCurrentEvery));
    }
    const double withHistory = RssMb();

    CTrendWindow window(history, '.');
    window.SetSpanIndex(2);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "tolvex_bench_trend: no trend window\n");
        return 1;
    }
    for (int i = 0; i < 10; ++i) {
        window.Refresh();
        QApplication::processEvents();
    }
    const double withWindow = RssMb();
    std::printf(
        "RSS: bare dialog %.1f MB; history of %zu readings +%.1f MB; trend window open on "
        "60 minutes +%.1f MB more; total above the bare dialog %.1f MB\n",
        baseline, history.Size(), withHistory - baseline, withWindow - withHistory,
        withWindow - baseline);

    const char* spans[] = {"1 minute", "10 minutes", "60 minutes"};
    for (int span = 0; span < 3; ++span) {
        window.SetSpanIndex(span);
        QApplication::processEvents();
        constexpr int kRuns = 40;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i) {
            window.Refresh();
            // The paint the redraw asked for happens here.
            window.View()->repaint();
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        std::printf("redraw and paint, last %s: %.2f ms\n", spans[span], took.count() / kRuns);
    }
    return 0;
}
