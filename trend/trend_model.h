// SPDX-License-Identifier: MIT
#pragma once
// What the trend window shows, without its widgets: the spans it offers, whether the view stands
// still, the summary of the readings since it opened or since Reset with the texts that say so,
// and the traces and time axis of the view at the moment it is drawn. Times come from one clock:
// its monotonic time places the readings, its wall time is what people are shown.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "meter/reading_si.h"
#include "meter/reading_stats.h"
#include "sinks/clock.h"
#include "trend/axis_ticks.h"
#include "trend/trace_painter.h"
#include "trend/trend_history.h"
#include "trend/trend_traces.h"

// One view the window offers. A longer span moves less per second, so it is drawn less often.
struct TrendSpan {
    const char* text;    // "Last 1 minute"
    const char* inView;  // the same for the summary's line: "the last minute"
    std::int64_t spanMs;
    int redrawMs;
    TraceStyle style;
};

std::span<const TrendSpan> TrendSpans();

inline constexpr int kSummaryRows = 2;     // voltage, current
inline constexpr int kSummaryColumns = 4;  // count, min, max, mean

// The summary as it reads: each row's title in the unit its values are in, its figures in the
// user's separator ("-" where there are none), and the line that says what it covers.
struct TrendSummaryTexts {
    std::string titles[kSummaryRows];
    std::string values[kSummaryRows][kSummaryColumns];
    std::string coverage;
};

// The readings of a saved image: the view as it stood, or as of now when never drawn.
struct TrendImageSpan {
    std::int64_t beginWallMs;
    std::int64_t endWallMs;
    TrendTraces traces;  // x in seconds from the left edge
};

// "Current (mA)": the summary row's channel and the unit its values are in.
std::string SummaryRowTitle(int row, const SiPrefix& prefix);

// "16:40:12" in local time.
std::string ClockText(std::int64_t wallMs);

class CTrendModel {
  public:
    // `history` and `clock` outlive the model. The summary starts with the first reading in view
    // of span `spanIndex`.
    CTrendModel(const CTrendHistory& history, const IClock& clock, char separator, int spanIndex);

    // False, and nothing changed, for an index outside TrendSpans().
    bool SetSpanIndex(int index);
    int SpanIndex() const { return spanIndex_; }
    const TrendSpan& Span() const;
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // "Paused at 16:40:12: readings are still collected"; empty while not paused.
    const std::string& PausedText() const { return pausedText_; }
    // Counting starts again from now, and the summary shows it at once, paused or not.
    void ResetSummary();
    // Axis and summary texts in `separator`; what they show stays.
    void SetSeparator(char separator);
    char Separator() const { return separator_; }
    Stamp Now() const { return clock_.Now(); }

    // Counts what the history gained since the last call and, unless paused or `shown` is false
    // (nobody can see the view), returns the view as of now on `columns` pixel columns, the summary
    // catching up with the counting; otherwise the view and the summary stay as they are.
    std::optional<TrendTraces> Refresh(bool shown, int columns);
    // The time axis of the span in the separator: made once per span, not at every redraw.
    const AxisScale& TimeScale() const { return timeScale_; }
    const TrendSummaryTexts& Summary() const { return summary_; }
    const CValueStats& VoltageStats() const { return stats_.Voltage(); }
    const CValueStats& CurrentStats() const { return stats_.Current(); }
    TrendImageSpan ImageSpan(int columns) const;

  private:
    void TakeNewSamples();
    void StartSummary(std::int64_t sinceWallMs, std::int64_t sinceMonotonicMs, bool reset);
    void ShowSummary();
    void WriteSummary();
    std::string CoverageText() const;
    void ChooseTimeScale();

    const CTrendHistory& history_;
    const IClock& clock_;
    char separator_;
    int spanIndex_;
    std::uint64_t seen_ = 0;
    CReadingStats stats_;
    CReadingStats shownStats_;  // what the summary shows: stats_ as of the last redraw
    std::int64_t sinceWallMs_ = 0;
    std::int64_t sinceMonotonicMs_ = 0;
    bool sinceReset_ = false;
    AxisScale timeScale_;
    bool paused_ = false;
    std::string pausedText_;
    std::optional<Stamp> shownAt_;  // the present moment of what the view shows, once drawn
    bool anyInView_ = false;        // whether that view had a reading in it
    // Each row's unit; in the unit itself until there are values to choose a prefix for, and a row
    // with nothing counted keeps the one it had.
    const SiPrefix* prefix_[kSummaryRows] = {&PrefixFor(1.0), &PrefixFor(1.0)};
    TrendSummaryTexts summary_;
};
