// SPDX-License-Identifier: MIT
#include "trend/trend_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGuiApplication>
#include <QLegend>
#include <QLineSeries>
#include <QPalette>
#include <QPen>
#include <cmath>

namespace {

// The colours the lines start from: blue and red-orange, apart in hue for any kind of sight.
const QColor kVoltageHue(0x1f, 0x5f, 0xbf);
const QColor kCurrentHue(0xc8, 0x3c, 0x1e);
// Text contrast (WCAG AA), so that a thin line stands out as well as text does.
constexpr double kLineContrast = 4.5;
// How far the grid lies from the background towards the text.
constexpr double kGridShare = 0.2;

double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// `hue` lightened on a dark background or darkened on a light one until it stands out.
QColor Contrasting(QColor hue, const QColor& background) {
    const bool dark = ContrastRatio(background, Qt::white) > ContrastRatio(background, Qt::black);
    for (int i = 0; i < 32 && ContrastRatio(hue, background) < kLineContrast; ++i) {
        hue = dark ? hue.lighter(112) : hue.darker(112);
    }
    return hue;
}

// The axis' ticks are its categories' ends, each labelled at its value.
void ApplyScale(QCategoryAxis* axis, const AxisScale& scale) {
    for (const QString& label : axis->categoriesLabels()) {
        axis->remove(label);
    }
    const double span = scale.high > scale.low ? scale.high - scale.low : 1.0;
    // The first tick ends a category too, so the categories start below the range.
    axis->setStartValue(scale.low - span);
    for (const AxisTick& tick : scale.ticks) {
        axis->append(QString::fromStdString(tick.label), tick.value);
    }
    axis->setRange(scale.low, scale.high);
    axis->setTitleText(QString::fromStdString(scale.title));
}

QCategoryAxis* NewAxis() {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

void ColorAxis(QCategoryAxis* axis, const QColor& color, const QColor& grid) {
    axis->setTitleBrush(color);
    axis->setLabelsColor(color);
    axis->setLinePenColor(color);
    axis->setGridLineColor(grid);
}

std::vector<double> TickValues(const AxisScale& scale) {
    std::vector<double> values;
    for (const AxisTick& tick : scale.ticks) {
        values.push_back(tick.value);
    }
    return values;
}

ValueExtent ExtentOf(const ChannelTrace& trace) {
    return {trace.any, trace.low, trace.high};
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ChartColors ChartColorsFor(const QPalette& palette) {
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    return {background,
            text,
            Mix(background, text, kGridShare),
            {Contrasting(kVoltageHue, background), Contrasting(kCurrentHue, background)}};
}

CTrendChart::CTrendChart(QChart* chart, char separator)
    : chart_(chart),
      separator_(separator),
      timeAxis_(NewAxis()),
      voltageAxis_(NewAxis()),
      currentAxis_(NewAxis()),
      voltageKey_(new QLineSeries),
      currentKey_(new QLineSeries),
      gridItem_(new CGridItem),
      traceItem_(new CTraceItem) {
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setBackgroundRoundness(0);
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(voltageAxis_, Qt::AlignLeft);
    chart_->addAxis(currentAxis_, Qt::AlignRight);
    // One item draws the grid: at the time axis' ticks and at the voltage axis', where the current
    // axis has its ticks too.
    for (QCategoryAxis* axis : {timeAxis_, voltageAxis_, currentAxis_}) {
        axis->setGridLineVisible(false);
    }
    gridItem_->setParentItem(chart_);
    voltageKey_->setName(QStringLiteral("voltage"));
    currentKey_->setName(QStringLiteral("current"));
    for (QLineSeries* key : {voltageKey_, currentKey_}) {
        chart_->addSeries(key);
        key->attachAxis(timeAxis_);
    }
    voltageKey_->attachAxis(voltageAxis_);
    currentKey_->attachAxis(currentAxis_);
    traceItem_->setParentItem(chart_);
    placeOnResize_ = QObject::connect(chart_, &QChart::plotAreaChanged, chart_,
                                      [this](const QRectF&) { PlaceTraces(); });

    time_ = RelativeTimeAxis(0.0, 1.0, "s", separator_);
    ApplyScale(timeAxis_, time_);
    values_ = PairedValueAxes({}, {}, separator_);
    ApplyScale(voltageAxis_, values_.voltage);
    ApplyScale(currentAxis_, values_.current);
    SetColors(ChartColorsFor(QGuiApplication::palette()));
    Show({}, time_, TraceStyle::kLine);
}

CTrendChart::~CTrendChart() {
    QObject::disconnect(placeOnResize_);
}

void CTrendChart::SetColors(const ChartColors& colors) {
    colors_ = colors;
    chart_->setBackgroundBrush(colors.background);
    chart_->setBackgroundPen(Qt::NoPen);
    chart_->setTitleBrush(colors.text);
    chart_->legend()->setLabelColor(colors.text);
    ColorAxis(timeAxis_, colors.text, colors.grid);
    ColorAxis(voltageAxis_, colors.lines.voltage, colors.grid);
    ColorAxis(currentAxis_, colors.lines.current, colors.grid);
    voltageKey_->setPen(QPen(colors.lines.voltage, 2));
    currentKey_->setPen(QPen(colors.lines.current, 2));
    gridItem_->SetColor(colors.grid);
    traceItem_->SetColors(colors.lines);
}

void CTrendChart::SetSeparator(char separator) {
    separator_ = separator;
    values_ = PairedValueAxes(ExtentOf(traces_.voltage), ExtentOf(traces_.current), separator_);
    ApplyScale(voltageAxis_, values_.voltage);
    ApplyScale(currentAxis_, values_.current);
    PlaceTraces();
}

void CTrendChart::Show(const TrendTraces& traces, const AxisScale& time, TraceStyle style) {
    traces_ = traces;
    if (!(time == time_)) {
        ApplyScale(timeAxis_, time);
        time_ = time;
    }
    const ValueExtent voltage = ExtentOf(traces.voltage);
    const ValueExtent current = ExtentOf(traces.current);
    // A channel without values keeps its axis, but with nothing in view both show 0 to 1.
    const bool nothing = !voltage.any && !current.any;
    if (nothing || !StillFits(values_.voltage, voltage) || !StillFits(values_.current, current)) {
        const ValueAxisPair next = PairedValueAxes(voltage, current, separator_);
        if (!(next.voltage == values_.voltage)) {
            ApplyScale(voltageAxis_, next.voltage);
        }
        if (!(next.current == values_.current)) {
            ApplyScale(currentAxis_, next.current);
        }
        values_ = next;
    }
    traceItem_->Show(traces, style);
    PlaceTraces();
}

void CTrendChart::PlaceTraces() {
    gridItem_->SetLines(chart_->plotArea(), time_.low, time_.high, TickValues(time_),
                        values_.voltage.low, values_.voltage.high, TickValues(values_.voltage));
    traceItem_->SetArea(chart_->plotArea(), time_.low, time_.high, values_.voltage.low,
                        values_.voltage.high, values_.current.low, values_.current.high);
}
