// SPDX-License-Identifier: MIT
// tolvex_bench_trend_store: the trend window on a history store, offscreen, in one process:
//   1. a bare dialog shown, its RSS the baseline;
//   2. the window made, given the store, set on "Everything", shown and painted: the first paint,
//      from making the window to the painted plot;
//   3. "Last 60 minutes", then "Everything" chosen again and painted;
//   4. STEPS browsing steps, each a zoom about a point or a pan, then the paint: in by 0.8 down
//      to minutes, out again to everything, with a pan of a tenth of the view after each;
// printing the times (p50, p95, max) and the RSS above the baseline, the largest of all the
// steps. Every step is the window's own code: the model reading the store, the chart, the paint.
//
//   tolvex_bench_trend_store STORE [ROUNDS [default]]    # 2 rounds, 1280 x 800

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/rss.h"
#include "files/large_blocks.h"
#include "trend/trend_history.h"
#include "trend/trend_model.h"
#include "trend/trend_view.h"
#include "trend/trend_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

int SpanIndex(const char* text) {
    const auto spans = TrendSpans();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (std::string(spans[i].text) == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at =
        static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
    return values[at];
}

void Print(const char* what, const std::vector<double>& ms) {
    std::printf("%s: %zu steps, p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", what, ms.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.95), Percentile(ms, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    // As the window's program starts.
    ReturnLargeBlocksWhenFreed();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: tolvex_bench_trend_store STORE [ROUNDS [default]]\n");
        return 2;
    }
    const QString store = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc >= 3 ? std::atoi(argv[2]) : 2;
    const bool defaultSize = argc == 4 && std::string(argv[3]) == "default";
    QDialog bare;
    bare.resize(300, 300);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        std::fprintf(stderr, "tolvex_bench_trend_store: no window\n");
        return 1;
    }
    QApplication::processEvents();
    const double baseline = RssMb();
    double peak = 0;
    const auto notePeak = [&] { peak = std::max(peak, RssMb() - baseline); };

    // The main window's kept hour: empty, the store holds everything.
    CTrendHistory history;
    const auto opened = Clock::now();
    auto window = std::make_unique<CTrendWindow>(history, '.');
    // As large as a user makes it on a laptop's screen; its own size with "default".
    if (!defaultSize) {
        window->resize(1280, 800);
    }
    if (const QString reason = window->SetHistory(store); !reason.isEmpty()) {
        std::fprintf(stderr, "tolvex_bench_trend_store: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    window->SetSpanIndex(SpanIndex("Everything"));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "tolvex_bench_trend_store: no trend window\n");
        return 1;
    }
    window->Refresh();
    window->View()->repaint();
    const double firstPaint = Ms(opened);
    notePeak();
    const TrendRange everything = window->Model().RangeInView();
    std::printf("store %s: %.1f days in view, window %d x %d\n", argv[1],
                static_cast<double>(everything.endMs - everything.beginMs) / 86400000.0,
                window->width(), window->height());
    std::printf("first paint of Everything, from making the window: %.1f ms\n", firstPaint);

    window->SetSpanIndex(SpanIndex("Last 60 minutes"));
    window->View()->repaint();
    const auto chosen = Clock::now();
    window->SetSpanIndex(SpanIndex("Everything"));
    window->View()->repaint();
    std::printf("Everything chosen again and painted: %.1f ms\n", Ms(chosen));
    notePeak();

    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0.05, 0.95);
    std::vector<double> zooms;
    std::vector<double> pans;
    // Of every step: the window's reading of the store into traces and chart, then the paint.
    std::vector<double> reads;
    std::vector<double> paints;
    const auto step = [&](std::vector<double>& times, auto&& move) {
        const auto start = Clock::now();
        move();
        const auto moved = Clock::now();
        window->View()->repaint();
        times.push_back(Ms(start));
        reads.push_back(std::chrono::duration<double, std::milli>(moved - start).count());
        paints.push_back(Ms(moved));
        notePeak();
    };
    for (int round = 0; round < rounds; ++round) {
        for (const double factor : {0.8, 1.25}) {
            // 0.8^38 of 30 days is some ten minutes.
            for (int i = 0; i < 38; ++i) {
                step(zooms, [&] { window->Zoom(factor, anywhere(random)); });
                step(pans, [&] { window->Pan(i % 2 == 0 ? 0.1 : -0.1); });
            }
        }
        window->SetSpanIndex(SpanIndex("Everything"));
    }
    std::vector<double> all = zooms;
    all.insert(all.end(), pans.begin(), pans.end());
    Print("zoom and paint", zooms);
    Print("pan and paint", pans);
    Print("every step", all);
    Print("  of which the window's reading and chart", reads);
    Print("  of which the paint", paints);
    std::printf("RSS: bare dialog %.1f MB; the window above it at most +%.1f MB\n", baseline, peak);
    return 0;
}
