// SPDX-License-Identifier: MIT
// tolvex_bench_table: the trend window's table over a whole store (bench/table_speed.sh makes
// one of a week, some three million readings). Offscreen, one process, the window on
// "Everything":
//   show   the table switched on and painted, its rows counted;
//   jump   the scroll bar set to a random place and the rows there painted (100 jumps);
//   page   Page Down and the new rows painted (100 steps from the middle);
//   pan    a pan step of 1 % with the table shown: the chart, the summary and the table's count;
// each as its median, 95th percentile and largest time, and the process's memory before and after.
//
//   tolvex_bench_table STORE

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/rss.h"
#include "trend/trend_history.h"
#include "trend/trend_table.h"
#include "trend/trend_table_model.h"
#include "trend/trend_window.h"

namespace {

template <typename F>
double Ms(F&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times[std::min(times.size() - 1,
                              static_cast<std::size_t>(share * static_cast<double>(times.size())))];
    };
    std::printf("%-5s median %7.2f ms  p95 %7.2f ms  max %7.2f ms  (%zu)\n", what, at(0.5),
                at(0.95), times.back(), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvex_bench_table STORE\n");
        return 2;
    }
    CTrendHistory history;
    CTrendWindow window(history, '.');
    if (const QString reason = window.SetHistory(QString::fromLocal8Bit(argv[1]));
        !reason.isEmpty()) {
        std::fprintf(stderr, "tolvex_bench_table: %s\n", qPrintable(reason));
        return 1;
    }
    window.SetSpanIndex(5);  // Everything
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    window.Refresh();
    QApplication::processEvents();
    const double before = RssMb();

    CTrendTable& table = *window.Table();
    const double show = Ms([&] {
        window.SetTableShown(true);
        QApplication::processEvents();
        table.viewport()->repaint();
    });
    const auto rows = static_cast<int>(table.Model().Total());
    std::printf("rows  %d\nshow  %7.2f ms\n", rows, show);

    std::mt19937 random(1);
    std::uniform_int_distribution<int> place(0, table.RangeBar()->maximum());
    std::vector<double> jumps;
    for (int i = 0; i < 100; ++i) {
        const int to = place(random);
        jumps.push_back(Ms([&] {
            table.RangeBar()->setValue(to);
            table.viewport()->repaint();
        }));
    }
    Report("jump", jumps);

    table.RangeBar()->setValue(rows / 2);
    table.setCurrentIndex(table.model()->index(table.rowAt(0), 0));
    std::vector<double> pages;
    for (int i = 0; i < 100; ++i) {
        pages.push_back(Ms([&] {
            QTest::keyClick(&table, Qt::Key_PageDown);
            table.viewport()->repaint();
        }));
    }
    Report("page", pages);

    std::vector<double> pans;
    for (int i = 0; i < 20; ++i) {
        pans.push_back(Ms([&] {
            window.Pan(i % 2 == 0 ? -0.01 : 0.01);
            table.viewport()->repaint();
        }));
    }
    Report("pan", pans);
    std::printf("model rows %d of %d\n", table.model()->rowCount(), rows);
    std::printf("memory %.1f MB before the table, %.1f MB after (%+.1f MB)\n", before, RssMb(),
                RssMb() - before);
    return 0;
}
