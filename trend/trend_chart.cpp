// SPDX-License-Identifier: MIT
#include "trend/trend_chart.h"

#include <utility>

namespace {

ValueExtent ExtentOf(const ChannelTrace& trace) {
    return {trace.any, trace.low, trace.high};
}

bool SameExtent(const ValueExtent& a, const ValueExtent& b) {
    return a.any == b.any && a.low == b.low && a.high == b.high;
}

}  // namespace

CTrendChart::CTrendChart(char separator)
    : separator_(separator),
      time_(RelativeTimeAxis(0.0, 1.0, "s", separator)),
      values_(PairedValueAxes({}, {}, separator)) {}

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
    madeFor_ = {ExtentOf(traces_.voltage), ExtentOf(traces_.current)};
    values_ = PairedValueAxes(madeFor_[0], madeFor_[1], separator_);
    ++frameVersion_;
}

void CTrendChart::Show(TrendTraces traces, const AxisScale& time, TraceStyle style) {
    traces_ = std::move(traces);
    style_ = style;
    if (!(time == time_)) {
        time_ = time;
        ++frameVersion_;
    }
    const ValueExtent voltage = ExtentOf(traces_.voltage);
    const ValueExtent current = ExtentOf(traces_.current);
    // A channel without values keeps its axis, but with nothing in view both show 0 to 1.
    const bool nothing = !voltage.any && !current.any;
    // A steady reading never fills its axis; while it stays what the axis was made for, the axis
    // it got then is the one it would get now.
    const bool fit[] = {StillFits(values_.voltage, voltage) || SameExtent(voltage, madeFor_[0]),
                        StillFits(values_.current, current) || SameExtent(current, madeFor_[1])};
    if (nothing || !fit[0] || !fit[1]) {
        madeFor_ = {voltage, current};
        ValueAxisPair next = PairedValueAxes(voltage, current, separator_);
        if (!(next.voltage == values_.voltage) || !(next.current == values_.current)) {
            values_ = std::move(next);
            ++frameVersion_;
        }
    }
}

ChartFrame CTrendChart::Frame() const {
    return {time_, values_.voltage, values_.current, colors_, title_};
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
        CPlotMap(plot, time_.low, time_.high, values_.current.low, values_.current.high)};
    ::PaintTraces(painter, plot, traces_, style_, maps, colors_.lines);
}
