// SPDX-License-Identifier: MIT
#include "trend/trend_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "meter/reading_si.h"
#include "trend/clock_axis.h"

namespace {

// At an hour a pixel column holds some forty readings: a band from their smallest to their largest
// value, with their mean over it, keeps the two channels apart where lines through every extreme
// would merge.
constexpr TrendSpan kSpans[] = {
    {"Last 1 minute", "the last minute", 60000, 500, TraceStyle::kLine},
    {"Last 10 minutes", "the last 10 minutes", 600000, 3000, TraceStyle::kLine},
    {"Last 60 minutes", "the last 60 minutes", 3600000, 5000, TraceStyle::kBand},
    {"Last day", "the last day", 86400000, 30000, TraceStyle::kBand},
    {"Last week", "the last week", 604800000, 60000, TraceStyle::kBand},
    {"Everything", "everything", 0, 60000, TraceStyle::kBand},
};

// A view no narrower than this, and no wider than everything and a day.
constexpr std::int64_t kNarrowestMs = 10000;
constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kKeptMs = 3600000;
// Lines until a column holds this long; a band beyond.
constexpr std::int64_t kLineUpToMs = 600000;

struct SummaryRow {
    const char* channel;
    const char* unit;
};
constexpr SummaryRow kRows[kSummaryRows] = {{"Voltage", "V"}, {"Current", "A"}, {"Power", "W"}};

// Run times in their two largest units.
struct RunTimeUnit {
    std::int64_t ms;
    const char* symbol;
};
constexpr RunTimeUnit kRunTimeUnits[] = {
    {86400000, "d"}, {3600000, "h"}, {60000, "min"}, {1000, "s"}};
// A figure of a row with nothing counted.
const std::string kNoValue = "-";

// The saved image's time axis is in clock times; x counts seconds from its left edge.
constexpr TimeAxis kSeconds{1000.0, "s"};

}  // namespace

std::string SummaryRowTitle(int row, const SiPrefix& prefix, PowerKind kind) {
    const SummaryRow& r = kRows[row];
    const char* unit = row == 2 ? PowerUnit(kind) : r.unit;
    return std::string(r.channel) + " (" + prefix.symbol + unit + ")";
}

std::string QuantityText(double value, const char* unit, char separator) {
    const SiPrefix& prefix = PrefixFor(std::fabs(value));
    const double shown = value * std::pow(10.0, -prefix.exponent);
    // Four significant digits, at most three decimals.
    const double magnitude = std::fabs(shown);
    const int decimals = magnitude >= 1000 ? 0 : magnitude >= 100 ? 1 : magnitude >= 10 ? 2 : 3;
    return FormatTick(shown, decimals, separator) + " " + prefix.symbol + unit;
}

std::string RunTimeText(std::int64_t ms) {
    const RunTimeUnit* unit = std::begin(kRunTimeUnits);
    while (unit + 1 != std::end(kRunTimeUnits) && ms < unit->ms) {
        ++unit;
    }
    std::string text = std::to_string(ms / unit->ms) + " " + unit->symbol;
    if (unit + 1 != std::end(kRunTimeUnits)) {
        const std::string rest = std::to_string(ms % unit->ms / (unit + 1)->ms);
        text += (rest.size() < 2 ? " 0" : " ") + rest + " " + (unit + 1)->symbol;
    }
    return text;
}

std::string EnergyTotalsText(const EnergyTotals& totals, char separator) {
    std::string text = "charge " + QuantityText(totals.chargeAh, "Ah", separator) + ", energy " +
                       QuantityText(totals.energyWh, "Wh", separator);
    if (totals.energyVAh != 0) {
        text += " and " + QuantityText(totals.energyVAh, "VAh", separator);
    }
    return text + " over " + RunTimeText(totals.runMs);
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
    StartAtView();
    ChooseTimeScale();
}

void CTrendModel::StartAtView() {
    // The summary starts with what the view shows on opening, so that it agrees with the chart.
    const Stamp now = clock_.Now();
    if (fromStore_) {
        // As much as the kept hour would hold.
        storeSeenMs_ = WallMs(now) - std::min(Span().spanMs, kKeptMs) - 1;
        StartSummary(WallMs(now), MonotonicMs(now), false);
        if (const std::optional<TimedReading> first = TakeStoreSamples()) {
            sinceWallMs_ = first->wallMs;
            sinceMonotonicMs_ = first->wallMs + MonotonicMs(now) - WallMs(now);
            ShowSummary();
        }
        return;
    }
    const std::size_t first = FirstAtOrAfter(history_, MonotonicMs(now) - Span().spanMs);
    seen_ = history_.Added() - (history_.Size() - first);
    if (first < history_.Size()) {
        StartSummary(history_.At(first).timeMs, history_.At(first).monotonicMs, false);
    } else {
        StartSummary(WallMs(now), MonotonicMs(now), false);
    }
}

void CTrendModel::ChooseMeter(bool fromStore, std::string name) {
    fromStore_ = fromStore && store_ != nullptr;
    meterName_ = std::move(name);
    StartAtView();
    ChooseTimeScale();
    // The view as it stands gets the meter's alarms at once, paused or not.
    if (shownAt_) {
        const TrendRange range = RangeInView();
        MarkAlarms(ByWallTime() ? range.endMs + MonotonicMs(*shownAt_) - WallMs(*shownAt_)
                                : MonotonicMs(*shownAt_),
                   range.endMs - range.beginMs);
    }
}

void CTrendModel::NameMeter(std::string name) {
    meterName_ = std::move(name);
    WriteSummary();
}

void CTrendModel::SetCompared(ITrendStore* store, std::string name) {
    compared_ = store;
    comparedName_ = std::move(name);
}

std::optional<TimedReading> CTrendModel::TakeStoreSamples() {
    std::optional<TimedReading> first;
    if (store_ == nullptr) {
        return first;
    }
    store_->VisitReadings(storeSeenMs_ + 1, std::numeric_limits<std::int64_t>::max(),
                          [&](std::int64_t timeMs, const TimedReading& row) {
                              stats_.Add(row.reading);
                              power_.Add(timeMs, row.reading);
                              storeSeenMs_ = timeMs;
                              if (!first) {
                                  first = row;
                              }
                              return true;
                          });
    return first;
}

void CTrendModel::AddCompared(TrendTraces& traces, const TrendRange& range, int columns,
                              const TimeAxis& axis, double shift) const {
    if (compared_ == nullptr) {
        return;
    }
    TrendTraces other = compared_->Traces(range.beginMs, range.endMs, columns, axis, false);
    ShiftTrace(other.voltage, shift);
    ShiftTrace(other.current, shift);
    traces.compared = ComparedTraces{meterName_, comparedName_, std::move(other.voltage),
                                     std::move(other.current)};
}

const TrendSpan& CTrendModel::Span() const {
    return kSpans[spanIndex_];
}

bool CTrendModel::SetSpanIndex(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSpans))) {
        return false;
    }
    spanIndex_ = index;
    browse_.reset();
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
    if (fromStore_) {
        TakeStoreSamples();
        return;
    }
    for (std::size_t i = history_.IndexOf(seen_); i < history_.Size(); ++i) {
        const TrendSample& sample = history_.At(i);
        stats_.Add(sample.reading);
        power_.Add(sample.monotonicMs, sample.reading);
    }
    seen_ = history_.Added();
}

bool CTrendModel::ByWallTime() const {
    // Beyond the hour the window keeps, the store has what there is.
    return fromStore_ || browse_ || Span().spanMs == 0 || Span().spanMs > kKeptMs;
}

TrendRange CTrendModel::RangeInView() const {
    if (browse_) {
        return *browse_;
    }
    const std::int64_t now = WallMs(shownAt_ ? *shownAt_ : clock_.Now());
    if (Span().spanMs != 0) {
        return {now - Span().spanMs, now};
    }
    std::int64_t first = now - 3600000;
    if (store_ != nullptr) {
        if (const auto extent = store_->Extent()) {
            first = std::min(first, extent->first);
        }
    } else if (history_.Size() > 0) {
        first = history_.At(0).timeMs;
    }
    return {first, now};
}

std::int64_t CTrendModel::ClampSpan(std::int64_t spanMs) const {
    // Never narrower than a few readings, never much wider than what there is.
    std::int64_t widest = 7 * kDayMs;
    if (store_ != nullptr) {
        if (const auto extent = store_->Extent()) {
            widest = std::max(widest, extent->second - extent->first + kDayMs);
        }
    }
    return std::clamp(spanMs, kNarrowestMs, widest);
}

void CTrendModel::Browse(TrendRange range) {
    const std::int64_t span = ClampSpan(range.endMs - range.beginMs);
    const std::int64_t middle = range.beginMs + (range.endMs - range.beginMs) / 2;
    browse_ = TrendRange{middle - span / 2, middle - span / 2 + span};
    timeScale_ = LocalClockAxis(browse_->beginMs, browse_->endMs, TimeAxisFor(span));
}

void CTrendModel::Zoom(double factor, double anchor) {
    const TrendRange range = RangeInView();
    anchor = std::clamp(anchor, 0.0, 1.0);
    const double width = static_cast<double>(range.endMs - range.beginMs);
    // The time at the anchor stays there, also where the span reaches its narrowest or widest.
    const double at = static_cast<double>(range.beginMs) + width * anchor;
    const std::int64_t span = ClampSpan(std::llround(width * factor));
    const std::int64_t begin = std::llround(at - static_cast<double>(span) * anchor);
    Browse({begin, begin + span});
}

void CTrendModel::Pan(double share) {
    const TrendRange range = RangeInView();
    const auto by =
        static_cast<std::int64_t>(static_cast<double>(range.endMs - range.beginMs) * share);
    Browse({range.beginMs + by, range.endMs + by});
}

void CTrendModel::Home() {
    const TrendRange range = RangeInView();
    std::int64_t first = history_.Size() > 0 ? history_.At(0).timeMs : range.beginMs;
    if (store_ != nullptr) {
        if (const auto extent = store_->Extent()) {
            first = extent->first;
        }
    }
    Browse({first, first + range.endMs - range.beginMs});
}

void CTrendModel::End() {
    const TrendRange range = RangeInView();
    const std::int64_t now = WallMs(clock_.Now());
    Browse({now - (range.endMs - range.beginMs), now});
}

void CTrendModel::GoLive() {
    browse_.reset();
    ChooseTimeScale();
}

void CTrendModel::MarkAlarms(std::int64_t originMs, std::int64_t spanMs) {
    marks_ = {};
    if (alarms_ == nullptr) {
        return;
    }
    for (const LimitSetting& limit : alarms_->Limits()) {
        marks_.limits.push_back({static_cast<int>(limit.channel), limit.threshold});
    }
    const double unitMs = TimeAxisFor(spanMs).unitMs;
    const auto x = [&](std::int64_t ms) { return static_cast<double>(ms - originMs) / unitMs; };
    for (const TrendAlarmPeriod& period : alarms_->Periods(originMs - spanMs, originMs)) {
        marks_.shades.push_back({x(period.beginMs), x(period.endMs.value_or(originMs))});
    }
}

std::string CTrendModel::CursorText(double share) const {
    const TrendRange range = RangeInView();
    const auto at = range.beginMs + std::llround(static_cast<double>(range.endMs - range.beginMs) *
                                                 std::clamp(share, 0.0, 1.0));
    std::optional<TimedReading> nearest;
    if (store_ != nullptr) {
        nearest = store_->ReadingNear(at, kTrendGapMs);
    } else if (history_.Size() > 0) {
        // The kept hour is in monotonic order: the wall time moved onto it as of now.
        const Stamp now = shownAt_ ? *shownAt_ : clock_.Now();
        const std::int64_t monotonic = at + MonotonicMs(now) - WallMs(now);
        const std::size_t next = FirstAtOrAfter(history_, monotonic);
        std::int64_t distance = kTrendGapMs + 1;
        for (std::size_t i = next > 0 ? next - 1 : 0; i < history_.Size() && i <= next; ++i) {
            const TrendSample& sample = history_.At(i);
            const std::int64_t d = std::llabs(sample.monotonicMs - monotonic);
            if (d < distance) {
                distance = d;
                nearest = TimedReading{sample.timeMs, sample.reading};
            }
        }
    }
    // With a second meter, each meter's values after its name.
    const std::optional<TimedReading> other =
        compared_ != nullptr ? compared_->ReadingNear(at, kTrendGapMs) : std::nullopt;
    if (!nearest && !other) {
        return {};
    }
    std::string text = LocalTimeText((nearest ? nearest : other)->wallMs);
    if (compared_ == nullptr) {
        return text + ValuesText(nearest->reading);
    }
    const std::pair<const std::string&, const std::optional<TimedReading>&> meters[] = {
        {meterName_, nearest}, {comparedName_, other}};
    for (const auto& [name, reading] : meters) {
        text += "   " + name + (reading ? ValuesText(reading->reading) : "   -");
    }
    return text;
}

std::string CTrendModel::ValuesText(const MeterReading& reading) const {
    const SiReading si = ToSiUnits(reading);
    std::string text = "   " + FormatExact(si.volts) + " V";
    if (si.amperes) {
        text += "   " + FormatExact(*si.amperes) + " A";
    }
    // In the user's separator.
    std::replace(text.begin(), text.end(), '.', separator_);
    return text;
}

TrendTraces CTrendModel::WallTraces(const TrendRange& range, int columns) const {
    const TimeAxis& axis = TimeAxisFor(range.endMs - range.beginMs);
    if (store_ != nullptr) {
        return store_->Traces(range.beginMs, range.endMs, columns, axis, powerShown_);
    }
    // The kept hour, placed by the monotonic clock: the wall range moved onto it as of now.
    const Stamp now = shownAt_ ? *shownAt_ : clock_.Now();
    const std::int64_t toMonotonic = MonotonicMs(now) - WallMs(now);
    return TracesBetween(history_, range.beginMs + toMonotonic, range.endMs + toMonotonic, columns,
                         range.endMs + toMonotonic, axis, powerShown_);
}

std::optional<TrendTraces> CTrendModel::Refresh(bool shown, int columns) {
    TakeNewSamples();
    if (paused_ || !shown) {
        return std::nullopt;
    }
    shownAt_ = clock_.Now();
    if (ByWallTime()) {
        const TrendRange range = RangeInView();
        if (!browse_) {
            timeScale_ = LocalClockAxis(range.beginMs, range.endMs,
                                        TimeAxisFor(range.endMs - range.beginMs));
        }
        TrendTraces traces = WallTraces(range, columns);
        AddCompared(traces, range, columns, TimeAxisFor(range.endMs - range.beginMs));
        MarkAlarms(range.endMs + MonotonicMs(*shownAt_) - WallMs(*shownAt_),
                   range.endMs - range.beginMs);
        anyInView_ = traces.voltage.any || traces.current.any;
        ShowSummary();
        return traces;
    }
    TrendTraces traces =
        RecentTraces(history_, MonotonicMs(*shownAt_), Span().spanMs, columns, powerShown_);
    AddCompared(traces, RangeInView(), columns, TimeAxisFor(Span().spanMs));
    MarkAlarms(MonotonicMs(*shownAt_), Span().spanMs);
    anyInView_ = traces.voltage.any || traces.current.any;
    ShowSummary();
    return traces;
}

std::optional<TrendTraces> CTrendModel::Redraw(int columns) const {
    if (!shownAt_) {
        return std::nullopt;
    }
    const TrendRange range = RangeInView();
    TrendTraces traces = ByWallTime() ? WallTraces(range, columns)
                                      : RecentTraces(history_, MonotonicMs(*shownAt_),
                                                     Span().spanMs, columns, powerShown_);
    AddCompared(traces, range, columns, TimeAxisFor(range.endMs - range.beginMs));
    return traces;
}

TrendImageSpan CTrendModel::ImageSpan(int columns) const {
    if (ByWallTime()) {
        // The range in view, as the chart draws it.
        const TrendRange range = RangeInView();
        TrendTraces traces = WallTraces(range, columns);
        const TimeAxis& axis = TimeAxisFor(range.endMs - range.beginMs);
        AddCompared(traces, range, columns, axis);
        return {range.beginMs, range.endMs, std::move(traces),
                LocalClockAxis(range.beginMs, range.endMs, axis)};
    }
    // Which readings from the monotonic clock, the clock times on the axis from the wall clock as
    // it read then.
    const Stamp end = shownAt_ ? *shownAt_ : clock_.Now();
    const std::int64_t spanMs = Span().spanMs;
    const std::int64_t endMonotonic = MonotonicMs(end);
    TrendTraces traces = TracesBetween(history_, endMonotonic - spanMs, endMonotonic, columns,
                                       endMonotonic - spanMs, kSeconds, powerShown_);
    // Counted from the left edge, as the first meter's.
    AddCompared(traces, {WallMs(end) - spanMs, WallMs(end)}, columns, kSeconds,
                static_cast<double>(spanMs) / kSeconds.unitMs);
    return {WallMs(end) - spanMs, WallMs(end), std::move(traces), std::nullopt};
}

void CTrendModel::StartSummary(std::int64_t sinceWallMs, std::int64_t sinceMonotonicMs,
                               bool reset) {
    stats_.Reset();
    power_.Reset();
    sinceWallMs_ = sinceWallMs;
    sinceMonotonicMs_ = sinceMonotonicMs;
    sinceReset_ = reset;
    ShowSummary();
}

void CTrendModel::ShowSummary() {
    shownStats_ = stats_;
    shownPower_ = power_;
    SummarizeView();
}

void CTrendModel::SummarizeView() {
    // Another meter live on a span of the kept hour's counts since opening, as the own one does.
    if ((browse_ || Span().spanMs == 0 || Span().spanMs > kKeptMs) && shownAt_) {
        SummarizeRange();
    } else {
        rangeFigures_.reset();
    }
    WriteSummary();
}

void CTrendModel::SummarizeRange() {
    summarized_ = RangeInView();
    if (store_ != nullptr) {
        rangeFigures_ = store_->Summary(summarized_.beginMs, summarized_.endMs);
        return;
    }
    // The kept hour, placed by the monotonic clock as the chart places it.
    const std::int64_t toMonotonic = MonotonicMs(*shownAt_) - WallMs(*shownAt_);
    rangeFigures_ = HistoryFigures(history_, summarized_.beginMs + toMonotonic,
                                   summarized_.endMs + toMonotonic);
}

std::string CTrendModel::CoverageText() const {
    if (rangeFigures_) {
        // To the second: the view's edges rarely fall on a reading.
        return (meterName_.empty() ? "Summary of the view, "
                                   : "Summary of " + meterName_ + " in the view, ") +
               LocalTimeText(summarized_.beginMs).substr(0, 19) + " to " +
               LocalTimeText(summarized_.endMs).substr(0, 19);
    }
    std::string text =
        meterName_.empty() ? "Summary since " : "Summary of " + meterName_ + " since ";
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
    // The power row in the kind most of its readings are: watts and volt-amperes never mix.
    const CPowerSummary& power = rangeFigures_ ? rangeFigures_->power : shownPower_;
    const auto countOf = [&](PowerKind kind) {
        return rangeFigures_ ? rangeFigures_->PowerCount(kind) : power.Of(kind).Count();
    };
    const std::int64_t watts = countOf(PowerKind::kWatts);
    const std::int64_t voltAmperes = countOf(PowerKind::kVoltAmperes);
    if (watts > 0 || voltAmperes > 0) {
        powerKind_ = voltAmperes > watts ? PowerKind::kVoltAmperes : PowerKind::kWatts;
    }
    const std::optional<ChannelFigures> rows[] = {
        rangeFigures_ ? rangeFigures_->voltage.Figures() : FiguresOf(shownStats_.Voltage()),
        rangeFigures_ ? rangeFigures_->current.Figures() : FiguresOf(shownStats_.Current()),
        rangeFigures_ ? rangeFigures_->PowerFigures(powerKind_) : FiguresOf(power.Of(powerKind_))};
    for (int row = 0; row < kSummaryRows; ++row) {
        std::string* texts = summary_.values[row];
        std::fill(texts, texts + kSummaryColumns, kNoValue);
        if (!rows[row]) {
            summary_.titles[row] = SummaryRowTitle(row, *prefix_[row], powerKind_);
            continue;
        }
        const ChannelFigures& values = *rows[row];
        texts[0] = std::to_string(values.count);
        // Nothing counted (since Reset, say) leaves the title in the unit it had.
        if (values.count > 0) {
            const SiPrefix& prefix = PrefixFor(
                std::max(std::fabs(values.min->ToDouble()), std::fabs(values.max->ToDouble())));
            prefix_[row] = &prefix;
            const ExactValue shown[] = {*values.min, *values.max, *values.mean};
            for (int column = 1; column < kSummaryColumns; ++column) {
                texts[column] = FormatExact(InPrefixedUnit(shown[column - 1], prefix));
                std::replace(texts[column].begin(), texts[column].end(), '.', separator_);
            }
        }
        summary_.titles[row] = SummaryRowTitle(row, *prefix_[row], powerKind_);
    }
    summary_.coverage = CoverageText();
    const EnergyTotals totals = rangeFigures_ ? rangeFigures_->Totals() : shownPower_.Totals();
    summary_.totals = EnergyTotalsText(totals, separator_);
    summary_.totals[0] = 'C';
    // From the store's minute and hour summaries, whose readings' times are not kept.
    if (rangeFigures_ && rangeFigures_->estimated) {
        summary_.totals += " (estimated)";
    }
}

TraceStyle CTrendModel::Style() const {
    if (!browse_) {
        return Span().style;
    }
    return browse_->endMs - browse_->beginMs <= kLineUpToMs ? TraceStyle::kLine : TraceStyle::kBand;
}

void CTrendModel::ChooseTimeScale() {
    if (ByWallTime()) {
        const TrendRange range = RangeInView();
        timeScale_ =
            LocalClockAxis(range.beginMs, range.endMs, TimeAxisFor(range.endMs - range.beginMs));
        return;
    }
    const TimeAxis& axis = TimeAxisFor(Span().spanMs);
    timeScale_ = RelativeTimeAxis(-static_cast<double>(Span().spanMs) / axis.unitMs, 0.0, axis.unit,
                                  separator_);
}
