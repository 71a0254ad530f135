// SPDX-License-Identifier: MIT
#include "tools/decode_plot.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "app/qt_start_notices.h"
#include "trend/trend_plot.h"

// Draws a capture, already reduced to traces, into a PNG. The caller sizes its CCaptureTraces with
// PlotColumns before reading the input, then hands the filled traces to PlotCapture, which starts
// Qt without a screen and writes the image.
int PlotColumns() {
    return kPlotSize.width();
}

int PlotCapture(int argc, char** argv, const CCaptureTraces& capture, const std::string& path) {
    // Drawing never needs a screen, so it never asks for one, whatever the session offers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DropRuntimeFolderNotice();
    QApplication app(argc, argv);
    // A file that stands on its own: the same colours whatever the desktop's theme.
    const TimeAxis& axis = TimeAxisFor(capture.SpanMs());
    if (const QString reason = PlotTrendPng(capture.Traces(axis), 0.0,
                                            static_cast<double>(capture.SpanMs()) / axis.unitMs,
                                            axis, kPaperColors, QFile::decodeName(path.c_str()));
        !reason.isEmpty()) {
        std::fprintf(stderr, "tolvexusb-decode: cannot write the image %s: %s\n", path.c_str(),
                     reason.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
