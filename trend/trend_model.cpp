// SPDX-License-Identifier: MIT
#include "trend/trend_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "meter/reading_si.h"

namespace {

// At an hour a pixel column holds some forty readings: a band from their smallest to their largest
// value, with their mean over it, keeps the two channels apart where lines through every extreme
// would merge.
constexpr TrendSpan kSpans[] = {
    {"Last 1 minute", "the last minute", 60000, 500, TraceStyle::kLine},
    {"Last 10 minutes", "the last 10 minutes", 600000, 3000, TraceStyle::kLine},
    {"Last 60 minutes", "the last 60 minutes", 3600000, 5000, TraceStyle::kBand},
};

struct SummaryRow {
    const char* channel;
    const char* unit;
};
constexpr SummaryRow kRows[kSummaryRows] = {{"Voltage", "V"}, {"Current", "A"}};
// A figure of a row with nothing counted.
const std::string kNoValue = "-";

// The saved image's time axis is in clock times; x counts seconds from its left edge.
constexpr TimeAxis kSeconds{1000.0, "s"};

}  // namespace

std::string SummaryRowTitle(int row, const SiPrefix& prefix) {
    const SummaryRow& r = kRows[row];
    return std::string(r.channel) + " (" + prefix.symbol + r.unit + ")";
}

std::span<const TrendSpan> TrendSpans() {
    return kSpans;
}

std::string ClockText(std::int64_t wallMs) {
    const std::time_t at = static_cast<std::time_t>(wallMs / 1000);
    std::tm local{};
    localtime_r(&at, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

CTrendModel::CTrendModel(const CTrendHistory& history, const IClock& clock, char separator,
                         int spanIndex)
    : history_(history),
      clock_(clock),
      separator_(separator),
      spanIndex_(spanIndex >= 0 && spanIndex < static_cast<int>(std::size(kSpans)) ? spanIndex
                                                                                   : 0) {
    // The summary starts with what the view shows on opening, so that it agrees with the chart.
    const Stamp now = clock_.Now();
    const std::size_t first = FirstAtOrAfter(history_, MonotonicMs(now) - Span().spanMs);
    seen_ = history_.Added() - (history_.Size() - first);
    if (first < history_.Size()) {
        StartSummary(history_.At(first).timeMs, history_.At(first).monotonicMs, false);
    } else {
        StartSummary(WallMs(now), MonotonicMs(now), false);
    }
    ChooseTimeScale();
}

const TrendSpan& CTrendModel::Span() const {
    return kSpans[spanIndex_];
}

bool CTrendModel::SetSpanIndex(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSpans))) {
        return false;
    }
    spanIndex_ = index;
    ChooseTimeScale();
    return true;
}

void CTrendModel::SetPaused(bool paused) {
    paused_ = paused;
    pausedText_ =
        paused ? "Paused at " + ClockText(WallMs(clock_.Now())) + ": readings are still collected"
               : std::string();
}

void CTrendModel::ResetSummary() {
    TakeNewSamples();
    const Stamp now = clock_.Now();
    StartSummary(WallMs(now), MonotonicMs(now), true);
}

void CTrendModel::SetSeparator(char separator) {
    separator_ = separator;
    ChooseTimeScale();
    WriteSummary();
}

void CTrendModel::TakeNewSamples() {
    for (std::size_t i = history_.IndexOf(seen_); i < history_.Size(); ++i) {
        stats_.Add(history_.At(i).reading);
    }
    seen_ = history_.Added();
}

std::optional<TrendTraces> CTrendModel::Refresh(bool shown, int columns) {
    TakeNewSamples();
    if (paused_ || !shown) {
        return std::nullopt;
    }
    shownAt_ = clock_.Now();
    TrendTraces traces = RecentTraces(history_, MonotonicMs(*shownAt_), Span().spanMs, columns);
    anyInView_ = traces.voltage.any || traces.current.any;
    ShowSummary();
    return traces;
}

TrendImageSpan CTrendModel::ImageSpan(int columns) const {
    // Which readings from the monotonic clock, the clock times on the axis from the wall clock as
    // it read then.
    const Stamp end = shownAt_ ? *shownAt_ : clock_.Now();
    const std::int64_t spanMs = Span().spanMs;
    const std::int64_t endMonotonic = MonotonicMs(end);
    return {WallMs(end) - spanMs, WallMs(end),
            TracesBetween(history_, endMonotonic - spanMs, endMonotonic, columns,
                          endMonotonic - spanMs, kSeconds)};
}

void CTrendModel::StartSummary(std::int64_t sinceWallMs, std::int64_t sinceMonotonicMs,
                               bool reset) {
    stats_.Reset();
    sinceWallMs_ = sinceWallMs;
    sinceMonotonicMs_ = sinceMonotonicMs;
    sinceReset_ = reset;
    ShowSummary();
}

void CTrendModel::ShowSummary() {
    shownStats_ = stats_;
    WriteSummary();
}

std::string CTrendModel::CoverageText() const {
    std::string text = "Summary since ";
    text += sinceReset_ ? "Reset at " : "";
    text += ClockText(sinceWallMs_);
    if (!shownAt_) {
        return text;
    }
    // Said where the summary and the chart part: figures none of which the chart shows, or
    // readings from before its left edge.
    const bool counted = shownStats_.Voltage().Count() > 0;
    if (counted && !anyInView_) {
        return text + ", none of it in view";
    }
    if (counted && sinceMonotonicMs_ < MonotonicMs(*shownAt_) - Span().spanMs) {
        return text + ", more than " + Span().inView + " in view";
    }
    return text;
}

void CTrendModel::WriteSummary() {
    const CValueStats* stats[] = {&shownStats_.Voltage(), &shownStats_.Current()};
    for (int row = 0; row < kSummaryRows; ++row) {
        const CValueStats& values = *stats[row];
        std::string* texts = summary_.values[row];
        texts[0] = std::to_string(values.Count());
        std::fill(texts + 1, texts + kSummaryColumns, kNoValue);
        // Nothing counted (since Reset, say) leaves the title in the unit it had.
        if (values.Count() > 0) {
            const SiPrefix& prefix = PrefixFor(
                std::max(std::fabs(values.Min()->ToDouble()), std::fabs(values.Max()->ToDouble())));
            prefix_[row] = &prefix;
            const ExactValue shown[] = {*values.Min(), *values.Max(), *values.Mean()};
            for (int column = 1; column < kSummaryColumns; ++column) {
                texts[column] = FormatExact(InPrefixedUnit(shown[column - 1], prefix));
                std::replace(texts[column].begin(), texts[column].end(), '.', separator_);
            }
        }
        summary_.titles[row] = SummaryRowTitle(row, *prefix_[row]);
    }
    summary_.coverage = CoverageText();
}

void CTrendModel::ChooseTimeScale() {
    const TimeAxis& axis = TimeAxisFor(Span().spanMs);
    timeScale_ = RelativeTimeAxis(-static_cast<double>(Span().spanMs) / axis.unitMs, 0.0, axis.unit,
                                  separator_);
}
