// SPDX-License-Identifier: MIT
// tolvex_trend_shots: the trend window as the README shows it, written to a PNG (under Xvfb for
// the desktop's fonts). Either the last MINUTES of the simulator's readings at its defaults with
// 2 % drift (the demo scripts/run.sh starts), or a history store at one of the window's spans,
// chart or table.
//
//   tolvex_trend_shots OUT.png --minutes MINUTES [--span N]
//   tolvex_trend_shots OUT.png --store STORE --span N [--table]
// --points P sets the font's size, as a desktop's font setting does.

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <string>

#include "meter/reading.h"
#include "sinks/clock.h"
#include "tools/sim_options.h"
#include "tools/sim_source.h"
#include "trend/trend_history.h"
#include "trend/trend_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: tolvex_trend_shots OUT.png (--minutes M | --store FILE) "
                     "[--span N] [--table]\n");
        return 2;
    }
    int minutes = 0;
    int span = 1;
    bool table = false;
    QString store;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--minutes" && i + 1 < argc) {
            minutes = std::atoi(argv[++i]);
        } else if (arg == "--store" && i + 1 < argc) {
            store = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--span" && i + 1 < argc) {
            span = std::atoi(argv[++i]);
        } else if (arg == "--table") {
            table = true;
        } else if (arg == "--points" && i + 1 < argc) {
            QFont font = QApplication::font();
            font.setPointSize(std::atoi(argv[++i]));
            QApplication::setFont(font);
        }
    }

    // The simulator's frames at the meter's pace, ending now, read as the window reads them.
    CTrendHistory history;
    const SimOptions defaults;
    const CFrameSource source(defaults.target, 2.0);
    const CalibrationTable uncalibrated;
    const Stamp now = SystemClock().Now();
    const long long frames = static_cast<long long>(minutes) * 60 * 1920 / 394;
    for (long long n = 0; n < frames; ++n) {
        const std::int64_t beforeNow = (frames - 1 - n) * 394 * 1000 / 1920;
        const EncodedFrame encoded = EncodeFrame(source.TargetAt(n));
        history.Add(WallMs(now) - beforeNow, MonotonicMs(now) - beforeNow,
                    ComputeReading(encoded.frame, uncalibrated));
    }

    CTrendWindow window(history, '.');
    if (!store.isEmpty()) {
        if (const QString reason = window.SetHistory(store); !reason.isEmpty()) {
            std::fprintf(stderr, "tolvex_trend_shots: %s\n", qPrintable(reason));
            return 1;
        }
    }
    window.SetSpanIndex(span);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    window.SetTableShown(table);
    window.Refresh();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "tolvex_trend_shots: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
