// SPDX-License-Identifier: MIT
#include "tools/decode_plot.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "trend/trend_plot.h"

int PlotReadings(int argc, char** argv, const std::vector<TrendSample>& samples,
                 const std::string& path) {
    // Drawing never needs a screen, so it never asks for one, whatever the session offers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!PlotTrendPng(samples, QFile::decodeName(path.c_str()))) {
        std::fprintf(stderr, "tolvexusb-decode: cannot write the image %s\n", path.c_str());
        return 1;
    }
    return 0;
}
