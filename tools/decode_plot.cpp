// SPDX-License-Identifier: MIT
#include "tools/decode_plot.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "cli/qt_start_notices.h"
#include "trend/trend_plot.h"

int PlotReadings(int argc, char** argv, const std::vector<TrendSample>& samples,
                 const std::string& path) {
    // Drawing never needs a screen, so it never asks for one, whatever the session offers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DropRuntimeFolderNotice();
    QApplication app(argc, argv);
    if (const QString reason = PlotTrendPng(samples, QFile::decodeName(path.c_str()));
        !reason.isEmpty()) {
        std::fprintf(stderr, "tolvexusb-decode: cannot write the image %s: %s\n", path.c_str(),
                     reason.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
