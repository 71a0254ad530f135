// SPDX-License-Identifier: MIT
#include "trend/trend_chart.h"

#include <algorithm>
#include <utility>

namespace {

ValueExtent ExtentOf(const ChannelTrace& trace) {
    return {trace.any, trace.low, trace.high};
}

// The extent of `trace` and, where there is one, the second meter's trace of the same channel:
// both are drawn on the one axis.
ValueExtent ExtentOf(const ChannelTrace& trace, const ChannelTrace* compared) {
    ValueExtent extent = ExtentOf(trace);
    if (compared == nullptr || !compared->any) {
        return extent;
    }
    if (!extent.any) {
        return ExtentOf(*compared);
    }
    return {true, std::min(extent.low, compared->low), std::max(extent.high, compared->high)};
}

// Voltage, current and power as drawn.
std::array<ValueExtent, 3> ExtentsOf(const TrendTraces& traces) {
    const ComparedTraces* compared = traces.compared ? &*traces.compared : nullptr;
    return {ExtentOf(traces.voltage, compared != nullptr ? &compared->voltage : nullptr),
            ExtentOf(traces.current, compared != nullptr ? &compared->current : nullptr),
            ExtentOf(traces.power)};
}

// Exact comparison is enough here: a steady reading gives the same low and high each time.
bool SameExtent(const ValueExtent& a, const ValueExtent& b) {
    return a.any == b.any && a.low == b.low && a.high == b.high;
}

}  // namespace

CTrendChart::CTrendChart(char separator)
    : separator_(separator),
      time_(RelativeTimeAxis(0.0, 1.0, "s", separator)),
      values_(PairedValueAxes({}, {}, separator)),
      power_(MakePowerAxis()) {}

// Setting equal colours leaves the version alone, so a frame kept painted stays valid.
void CTrendChart::SetColors(const ChartColors& colors) {
    if (!(colors == colors_)) {
        colors_ = colors;
        ++frameVersion_;
    }
}

void CTrendChart::SetTitle(const std::string& title) {
    if (title != title_) {
        title_ = title;
        ++frameVersion_;
    }
}

void CTrendChart::SetSeparator(char separator) {
    separator_ = separator;
    madeFor_ = ExtentsOf(traces_);
    values_ = PairedValueAxes(madeFor_[0], madeFor_[1], separator_);
    power_ = MakePowerAxis();
    ++frameVersion_;
}

void CTrendChart::SetPowerShown(bool shown) {
    if (shown != powerShown_) {
        powerShown_ = shown;
        ++frameVersion_;
    }
}

AxisScale CTrendChart::MakePowerAxis() const {
    const PowerKinds& kinds = traces_.powerKinds;
    // Volt-amperes only where there are nothing but, watts when there is nothing yet.
    const std::initializer_list<const char*> watts = {"W"};
    const std::initializer_list<const char*> voltAmperes = {"VA"};
    const std::initializer_list<const char*> both = {"W", "VA"};
    const auto& units = kinds.voltAmperes ? (kinds.watts ? both : voltAmperes) : watts;
    return ValueAxisOfSteps(madeFor_[2], "power", units, values_.steps, separator_);
}

void CTrendChart::Show(TrendTraces traces, const AxisScale& time, TraceStyle style) {
    traces_ = std::move(traces);
    style_ = style;
    if (!(time == time_)) {
        time_ = time;
        ++frameVersion_;
    }
    const ComparedTraces* compared = traces_.compared ? &*traces_.compared : nullptr;
    const std::array<ValueExtent, 3> extents = ExtentsOf(traces_);
    const ValueExtent& voltage = extents[0];
    const ValueExtent& current = extents[1];
    // The legend names the meters only while there are two.
    std::string names[] = {compared != nullptr ? compared->shownName : std::string(),
                           compared != nullptr ? compared->name : std::string()};
    if (names[0] != meterNames_[0] || names[1] != meterNames_[1]) {
        meterNames_[0] = std::move(names[0]);
        meterNames_[1] = std::move(names[1]);
        ++frameVersion_;
    }
    // A channel without values keeps its axis, but with nothing in view both show 0 to 1.
    const bool nothing = !voltage.any && !current.any;
    // A steady reading never fills its axis; while it stays what the axis was made for, the axis
    // it got then is the one it would get now.
    const bool fit[] = {StillFits(values_.voltage, voltage) || SameExtent(voltage, madeFor_[0]),
                        StillFits(values_.current, current) || SameExtent(current, madeFor_[1])};
    const ValueExtent& power = extents[2];
    bool remakePower = false;
    if (nothing || !fit[0] || !fit[1]) {
        madeFor_[0] = voltage;
        madeFor_[1] = current;
        ValueAxisPair next = PairedValueAxes(voltage, current, separator_);
        if (!(next.voltage == values_.voltage) || !(next.current == values_.current)) {
            values_ = std::move(next);
            ++frameVersion_;
            remakePower = true;
        }
    }
    if (!powerShown_) {
        return;
    }
    if (remakePower || !(StillFits(power_, power) || SameExtent(power, madeFor_[2])) ||
        power_.ticks.size() != static_cast<std::size_t>(values_.steps) + 1) {
        madeFor_[2] = power;
    }
    AxisScale next = MakePowerAxis();
    if (!(next == power_)) {
        power_ = std::move(next);
        ++frameVersion_;
    }
}

void CTrendChart::PaintAlarms(IChartPainter& painter, const ChartRect& plot,
                              const TraceMaps& maps) const {
    painter.Clip(plot);
    std::vector<ChartRect> shades;
    for (const ChartShade& shade : alarms_.shades) {
        const double left = std::max(plot.left, maps.voltage(shade.begin, 0).x);
        const double right = std::min(plot.Right(), maps.voltage(shade.end, 0).x);
        if (right > left) {
            shades.push_back({left, plot.top, right - left, plot.height});
        }
    }
    painter.Band(shades, kAlarmShade);
    const CPlotMap* channelMaps[] = {&maps.voltage, &maps.current, &maps.power};
    const ChartColor* colors[] = {&colors_.lines.voltage, &colors_.lines.current,
                                  &colors_.lines.power};
    for (const ChartLimit& limit : alarms_.limits) {
        if (limit.channel == 2 && !powerShown_) {
            continue;
        }
        const double y = (*channelMaps[limit.channel])(0, limit.value).y;
        const ChartPoint line[] = {{plot.left, y}, {plot.Right(), y}};
        painter.Polyline(line, *colors[limit.channel]);
    }
    painter.Unclip();
}

ChartFrame CTrendChart::Frame() const {
    return {time_,          values_.voltage, values_.current,
            colors_,        title_,          powerShown_ ? &power_ : nullptr,
            meterNames_[0], meterNames_[1]};
}

ChartLayout CTrendChart::LayOut(const ChartRect& bounds, const IChartMeasure& measure) const {
    return LayOutChart(Frame(), bounds, measure);
}

void CTrendChart::PaintFrame(IChartPainter& painter, const ChartLayout& layout) const {
    PaintChartFrame(painter, Frame(), layout);
}

void CTrendChart::PaintTraces(IChartPainter& painter, const ChartLayout& layout) const {
    const ChartRect& plot = layout.plot;
    const TraceMaps maps{
        CPlotMap(plot, time_.low, time_.high, values_.voltage.low, values_.voltage.high),
        CPlotMap(plot, time_.low, time_.high, values_.current.low, values_.current.high),
        CPlotMap(plot, time_.low, time_.high, power_.low, power_.high)};
    PaintAlarms(painter, plot, maps);
    ::PaintTraces(painter, plot, traces_, style_, maps, colors_.lines);
}
