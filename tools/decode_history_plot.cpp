// SPDX-License-Identifier: MIT
#include "tools/decode_history_plot.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/qt_start_notices.h"
#include "cli/usage_text.h"
#include "history/history_time.h"
#include "tools/decode_plot.h"
#include "trend/clock_axis.h"
#include "trend/store_traces.h"
#include "trend/trend_plot.h"

namespace {

constexpr const char* kDecoderName = "tolvexusb-decode";
// A single reading still gets an axis a second wide.
constexpr std::int64_t kShortestSpanMs = 1000;

int Refuse(const std::string& complaint) {
    std::fputs(ComplaintText(kDecoderName, complaint).c_str(), stderr);
    return 2;
}

std::string UtcText(std::int64_t ms) {
    std::string text;
    AppendUtcIso(text, ms);
    return text;
}

// " from 2027-01-02T15:19:00.000Z to ...": the range as it was asked for.
std::string RangeText(const DecodeOptions& options) {
    std::string text;
    if (options.sinceMs) {
        text += " from " + UtcText(*options.sinceMs);
    }
    if (options.untilMs) {
        text += " to " + UtcText(*options.untilMs);
    }
    return text;
}

std::string MeterList(const std::vector<StoredMeter>& meters) {
    std::string list;
    for (const StoredMeter& meter : meters) {
        list += (list.empty() ? "" : ", ") + meter.name + " (" + meter.device + ")";
    }
    return list.empty() ? "none" : list;
}

// The one meter the plot is of: the one named, or the only one there is; 0 when neither.
int ChooseMeter(const std::vector<StoredMeter>& meters, const std::string& name,
                std::string& complaint, const std::string& path) {
    std::vector<int> ids;
    for (const StoredMeter& meter : meters) {
        if (name.empty() || meter.name == name || meter.device == name) {
            ids.push_back(meter.id);
        }
    }
    if (ids.size() == 1) {
        return ids.front();
    }
    // One trace of two meters would join readings that have nothing to do with each other.
    complaint = ids.empty() && !name.empty() ? "no meter named " + name + " in " + path +
                                                   "; its meters: " + MeterList(meters)
                : ids.empty() ? "no readings in " + path
                              : path + " holds " + std::to_string(ids.size()) +
                                    " meters; choose one with --meter NAME: " + MeterList(meters);
    return 0;
}

}  // namespace

int PlotHistory(int argc, char** argv, const DecodeOptions& options) {
    CStoreTraces store;
    if (const StoreStatus opened = store.Open(options.historyPath); !store.IsOpen()) {
        return Refuse(opened.message);
    }
    std::string complaint;
    const int meter =
        ChooseMeter(store.Meters(), options.meterName, complaint, options.historyPath);
    if (meter == 0) {
        return Refuse(complaint);
    }
    store.SetMeters({meter});
    const auto extent = store.Extent();
    if (!extent) {
        return Refuse("no readings in " + options.historyPath);
    }
    const std::int64_t beginMs = options.sinceMs.value_or(extent->first);
    const std::int64_t endMs =
        std::max(options.untilMs.value_or(extent->second), beginMs + kShortestSpanMs);

    // Drawing never needs a screen, so it never asks for one, whatever the session offers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DropRuntimeFolderNotice();
    QApplication app(argc, argv);
    const TimeAxis& axis = TimeAxisFor(endMs - beginMs);
    const TrendTraces traces = store.Traces(beginMs, endMs, PlotColumns(), axis, true);
    if (!traces.voltage.any && !traces.current.any) {
        return Refuse("no readings in " + options.historyPath + RangeText(options) +
                      "; no image written");
    }
    if (const QString reason =
            PlotRangePng(traces, beginMs, endMs, LocalClockAxis(beginMs, endMs, axis), kPaperColors,
                         QFile::decodeName(options.plotPath.c_str()));
        !reason.isEmpty()) {
        std::fprintf(stderr, "tolvexusb-decode: cannot write the image %s: %s\n",
                     options.plotPath.c_str(), reason.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
