// SPDX-License-Identifier: MIT
#include "trend/trend_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// 1, 2 or 5 times a power of ten, near an eighth of the span: a handful of round ticks.
double TickStep(double span) {
    const double rough = span > 0 ? span / 8.0 : 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double mantissa : {1.0, 2.0, 5.0}) {
        if (mantissa * power >= rough) {
            return mantissa * power;
        }
    }
    return 10.0 * power;
}

// Ticks every `step` from 0. Each change lays the axis out again, so the order keeps the ticks in
// between few: a coarser step before a wider range, a narrower range before a finer step.
void SetAxis(QValueAxis* axis, double low, double high, double step) {
    if (axis->min() == low && axis->max() == high && axis->tickInterval() == step) {
        return;
    }
    if (step > axis->tickInterval()) {
        axis->setTickInterval(step);
        axis->setRange(low, high);
    } else {
        axis->setRange(low, high);
        axis->setTickInterval(step);
    }
}

// Round ends at whole ticks, so the axis (and its labels, costly to lay out) changes only when
// the values leave it, not with every reading. An empty or flat trace still gets an axis that
// shows where it lies.
void SetValueRange(QValueAxis* axis, const ChannelTrace& trace) {
    double low = trace.any ? trace.low : 0.0;
    double high = trace.any ? trace.high : 1.0;
    const double margin = std::max((high - low) * 0.05, std::max(std::fabs(high), 1e-3) * 0.01);
    const double step = TickStep(high - low + 2 * margin);
    low = std::floor((low - margin) / step) * step;
    high = std::ceil((high + margin) / step) * step;
    SetAxis(axis, low, high, step);
}

QList<QPointF> Points(const TraceSegment& segment) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(segment.points.size()));
    for (const TracePoint& p : segment.points) {
        points.append(QPointF(p.x, p.y));
    }
    return points;
}

}  // namespace

CTrendChart::CTrendChart(QChart* chart) : chart_(chart), timeAxis_(new QValueAxis) {
    chart_->legend()->hide();
    chart_->setAnimationOptions(QChart::NoAnimation);
    timeAxis_->setLabelFormat(QStringLiteral("%g"));
    // Round ticks counted from 0, the start of a capture or the present moment.
    timeAxis_->setTickType(QValueAxis::TicksDynamic);
    timeAxis_->setTickAnchor(0.0);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    AddChannel(voltage_, QStringLiteral("voltage (V)"), QColor(0x1f, 0x5f, 0xbf), Qt::AlignLeft);
    AddChannel(current_, QStringLiteral("current (A)"), QColor(0xc8, 0x3c, 0x1e), Qt::AlignRight);
}

void CTrendChart::AddChannel(Channel& channel, const QString& title, QColor color,
                             Qt::Alignment side) {
    channel.axis = new QValueAxis;
    channel.color = color;
    channel.axis->setTitleText(title);
    channel.axis->setTitleBrush(color);
    channel.axis->setLabelsColor(color);
    channel.axis->setLinePenColor(color);
    channel.axis->setLabelFormat(QStringLiteral("%.4g"));
    channel.axis->setTickType(QValueAxis::TicksDynamic);
    channel.axis->setTickAnchor(0.0);
    // One grid is enough; the voltage axis draws it.
    channel.axis->setGridLineVisible(side == Qt::AlignLeft);
    chart_->addAxis(channel.axis, side);
}

void CTrendChart::Show(const TrendTraces& traces, double xBegin, double xEnd,
                       const QString& xTitle) {
    SetAxis(timeAxis_, xBegin, xEnd, TickStep(xEnd - xBegin));
    if (timeAxis_->titleText() != xTitle) {
        timeAxis_->setTitleText(xTitle);
    }
    ShowChannel(voltage_, traces.voltage);
    ShowChannel(current_, traces.current);
}

void CTrendChart::ShowChannel(Channel& channel, const ChannelTrace& trace) {
    SetValueRange(channel.axis, trace);
    // Qt Charts joins every point of a series, so each segment between gaps has its own.
    while (channel.series.size() < trace.segments.size()) {
        auto* series = new QLineSeries;
        QPen pen(channel.color);
        // A thin line: a wider one costs a stroke outline per point at every redraw.
        pen.setWidthF(1.0);
        series->setPen(pen);
        series->setColor(channel.color);
        chart_->addSeries(series);
        series->attachAxis(timeAxis_);
        series->attachAxis(channel.axis);
        channel.series.push_back(series);
    }
    for (std::size_t i = 0; i < channel.series.size(); ++i) {
        QLineSeries* series = channel.series[i];
        if (i < trace.segments.size()) {
            series->replace(Points(trace.segments[i]));
            // A lone reading between two gaps shows as a dot.
            const bool lone = trace.segments[i].points.size() == 1;
            if (series->pointsVisible() != lone) {
                series->setPointsVisible(lone);
            }
        } else if (series->count() > 0) {
            series->clear();
        }
    }
}
