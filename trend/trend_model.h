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

#include "energy/power_summary.h"
#include "meter/reading_si.h"
#include "meter/reading_stats.h"
#include "sinks/clock.h"
#include "trend/axis_ticks.h"
#include "trend/range_summary.h"
#include "trend/trace_painter.h"
#include "trend/trend_alarms.h"
#include "trend/trend_chart.h"
#include "trend/trend_history.h"
#include "trend/trend_store.h"
#include "trend/trend_traces.h"

// One view the window offers. A longer span moves less per second, so it is drawn less often.
struct TrendSpan {
    const char* text;     // "Last 1 minute"
    const char* inView;   // the same for the summary's line: "the last minute"
    std::int64_t spanMs;  // 0: everything the store holds
    int redrawMs;
    TraceStyle style;
};

// The range the view shows, in wall (store) times.
struct TrendRange {
    std::int64_t beginMs = 0;
    std::int64_t endMs = 0;
};

std::span<const TrendSpan> TrendSpans();

inline constexpr int kSummaryRows = 3;     // voltage, current, power
inline constexpr int kSummaryColumns = 4;  // count, min, max, mean

// The summary as it reads: each row's title in the unit its values are in, its figures in the
// user's separator ("-" where there are none), and the line that says what it covers.
struct TrendSummaryTexts {
    std::string titles[kSummaryRows];
    std::string values[kSummaryRows][kSummaryColumns];
    std::string coverage;
    // "Charge 12,34 mAh, energy 45,67 mWh over 1 h 02 min": what the readings add up to.
    std::string totals;
};

// The readings of a saved image: the view as it stood, or as of now when never drawn.
struct TrendImageSpan {
    std::int64_t beginWallMs;
    std::int64_t endWallMs;
    TrendTraces traces;             // x in seconds from the left edge, or on `time` where it is set
    std::optional<AxisScale> time;  // a browsed or long view's axis in clock times
};

// "Current (mA)": the summary row's channel and the unit its values are in; the power's in
// watts or volt-amperes as `kind` says.
std::string SummaryRowTitle(int row, const SiPrefix& prefix, PowerKind kind = PowerKind::kWatts);

// "12,34 mAh", "1,234 Wh": `value` of `unit` in the prefix that fits it, four digits.
std::string QuantityText(double value, const char* unit, char separator);
// "45 s", "2 min 03 s", "1 h 02 min", "3 d 04 h".
std::string RunTimeText(std::int64_t ms);
// "charge 12,34 mAh, energy 1,234 Wh over 2 min 03 s", the volt-ampere-hours beside where any.
std::string EnergyTotalsText(const EnergyTotals& totals, char separator);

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
    // Lines or bands, as the span or the browsed range's width asks.
    TraceStyle Style() const;
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // "Paused at 16:40:12: readings are still collected"; empty while not paused.
    const std::string& PausedText() const { return pausedText_; }
    // Counting starts again from now, and the summary shows it at once, paused or not.
    void ResetSummary();
    // The store the long spans and a browsed range are read from; null for the kept hour alone.
    // It outlives the model.
    void SetStore(ITrendStore* store) { store_ = store; }
    bool HasStore() const { return store_ != nullptr; }
    // Whose readings the view, the summary and the cursor show: the window's own meter (the kept
    // hour, the store beyond it), or, `fromStore`, another meter of the store's, read from the
    // store at every span. `name` is said in the summary's line, none when empty. The summary
    // starts again with the first reading in view, as on opening.
    void ChooseMeter(bool fromStore, std::string name);
    bool FromStore() const { return fromStore_; }
    // The meter's name as the summary says it; empty while there is no choice of meters.
    const std::string& MeterName() const { return meterName_; }
    // The name the summary's line says, the summary as it was.
    void NameMeter(std::string name);
    // A second meter's voltage and current over the same range, named `name`; null for none. It
    // outlives the model.
    void SetCompared(ITrendStore* store, std::string name);

    // Browsing: the view stops following the present. `factor` below 1 zooms in, about the
    // point `anchor` of the way across (0 left, 1 right); Pan moves by `share` of the view's
    // width, later for a positive one; Home and End go to the first and last reading.
    void Zoom(double factor, double anchor);
    void Pan(double share);
    void Home();
    void End();
    // Follows the present again, in the span chosen.
    void GoLive();
    bool Live() const { return !browse_; }
    // The range in view as of now.
    TrendRange RangeInView() const;
    // Whether the view is read from the store or by wall times rather than from the kept hour
    // by the monotonic clock.
    bool ByWallTime() const;
    // "2027-01-09 16:40:12.345   12,003 V   0,50000 A": the reading nearest the point `share` of
    // the way across the view, within a status period; empty where there is none.
    std::string CursorText(double share) const;

    // The limits and alarms drawn from the next Refresh on; null for none. It outlives the model.
    void SetAlarms(ITrendAlarms* alarms) { alarms_ = alarms; }
    ITrendAlarms* Alarms() const { return alarms_; }
    // The limit lines and alarm periods of the view as last drawn.
    const ChartAlarms& AlarmMarks() const { return marks_; }

    // The power trace from the next Refresh on.
    void SetPowerShown(bool shown) { powerShown_ = shown; }
    bool PowerShown() const { return powerShown_; }
    // Axis and summary texts in `separator`; what they show stays.
    void SetSeparator(char separator);
    char Separator() const { return separator_; }
    Stamp Now() const { return clock_.Now(); }

    // Counts what the history gained since the last call and, unless paused or `shown` is false
    // (nobody can see the view), returns the view as of now on `columns` pixel columns, the summary
    // catching up with the counting; otherwise the view and the summary stay as they are.
    std::optional<TrendTraces> Refresh(bool shown, int columns);
    // The view as last drawn, drawn again (with or without power, say); none before the first.
    std::optional<TrendTraces> Redraw(int columns) const;
    // The time axis of the span in the separator: made once per span, not at every redraw.
    const AxisScale& TimeScale() const { return timeScale_; }
    const TrendSummaryTexts& Summary() const { return summary_; }
    // The summary of the range in view again, paused or not, where it is of a range (browsing,
    // a span beyond the kept hour): after a browsing step.
    void SummarizeView();
    const CValueStats& VoltageStats() const { return stats_.Voltage(); }
    const CValueStats& CurrentStats() const { return stats_.Current(); }
    const CPowerSummary& PowerSummary() const { return power_; }
    TrendImageSpan ImageSpan(int columns) const;

  private:
    // The summary from the first reading in view of the span.
    void StartAtView();
    void TakeNewSamples();
    // "   12,003 V   0,50000 A": a reading's values for the cursor's readout.
    std::string ValuesText(const MeterReading& reading) const;
    // The first of the store's readings counted, if any.
    std::optional<TimedReading> TakeStoreSamples();
    // The second meter's traces added to `traces`, x as the view's from `range`'s end moved by
    // `shift` units.
    void AddCompared(TrendTraces& traces, const TrendRange& range, int columns,
                     const TimeAxis& axis, double shift = 0) const;
    void StartSummary(std::int64_t sinceWallMs, std::int64_t sinceMonotonicMs, bool reset);
    void ShowSummary();
    void WriteSummary();
    // The range in view's figures, from the store where the view is read from one.
    void SummarizeRange();
    std::string CoverageText() const;
    void ChooseTimeScale();
    TrendTraces WallTraces(const TrendRange& range, int columns) const;
    void Browse(TrendRange range);
    // The marks of the view that ends at monotonic time `originMs` and spans `spanMs`.
    void MarkAlarms(std::int64_t originMs, std::int64_t spanMs);
    std::int64_t ClampSpan(std::int64_t spanMs) const;

    const CTrendHistory& history_;
    const IClock& clock_;
    char separator_;
    int spanIndex_;
    std::uint64_t seen_ = 0;
    CReadingStats stats_;
    CReadingStats shownStats_;  // what the summary shows: stats_ as of the last redraw
    CPowerSummary power_;
    CPowerSummary shownPower_;
    // What the summary shows while it is of the range in view, and that range.
    std::optional<RangeFigures> rangeFigures_;
    TrendRange summarized_;
    bool powerShown_ = false;
    ITrendStore* store_ = nullptr;
    bool fromStore_ = false;
    std::string meterName_;
    std::int64_t storeSeenMs_ = 0;  // the store's last reading counted, on its timeline
    ITrendStore* compared_ = nullptr;
    std::string comparedName_;
    ITrendAlarms* alarms_ = nullptr;
    ChartAlarms marks_;
    std::optional<TrendRange> browse_;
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
    const SiPrefix* prefix_[kSummaryRows] = {&PrefixFor(1.0), &PrefixFor(1.0), &PrefixFor(1.0)};
    PowerKind powerKind_ = PowerKind::kWatts;
    TrendSummaryTexts summary_;
};
