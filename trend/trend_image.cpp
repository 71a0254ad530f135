// SPDX-License-Identifier: MIT
#include "trend/trend_image.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <iterator>

#include "trend/qt_chart_painter.h"
#include "trend/trend_chart.h"

namespace {

// Round clock steps, in seconds: about eight ticks across the range.
constexpr std::int64_t kClockSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
// Used to choose the step, not as a limit: the ticks that fit can be fewer, or more once the span
// outgrows the largest step.
constexpr std::int64_t kTicksWanted = 8;

}  // namespace

QImage RenderTrendImage(const TrendImage& image, const TrendTraces& traces, const AxisScale& time) {
    CTrendChart chart(image.separator);
    chart.SetColors(image.colors);
    chart.SetTitle(image.title.toStdString());
    chart.SetPowerShown(image.power);
    chart.Show(traces, time, image.style);
    CQtChartTexts texts;
    QImage out(image.size, QImage::Format_RGB32);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    CQtChartPainter chartPainter(&painter, QGuiApplication::font(), texts);
    const ChartLayout layout =
        chart.LayOut(FromQRectF(QRectF(QPointF(0, 0), QSizeF(image.size))), chartPainter);
    chart.PaintFrame(chartPainter, layout);
    chart.PaintTraces(chartPainter, layout);
    painter.end();
    return out;
}

AxisScale ClockTimeAxis(std::int64_t beginMs, std::int64_t endMs) {
    // Whole seconds, and at least 1, so an empty or very short range still gets a step.
    const std::int64_t spanS = std::max<std::int64_t>(1, (endMs - beginMs) / 1000);
    const std::int64_t* step = std::begin(kClockSteps);
    // Stops at the first step of which eight cover the span, or at the last one. Ten minutes are
    // 600 s: 60 * 8 = 480 is too little, 120 * 8 = 960 is enough, so ticks come every two minutes.
    while (step + 1 != std::end(kClockSteps) && *step * kTicksWanted < spanS) {
        ++step;
    }
    const std::int64_t stepMs = *step * 1000;
    // Round in local time, so that hourly ticks fall on the hour wherever the clock is.
    const std::int64_t offsetMs =
        std::int64_t{QDateTime::fromMSecsSinceEpoch(beginMs).offsetFromUtc()} * 1000;
    const std::int64_t local = beginMs + offsetMs;
    // Rounds up to the first step at or after the left edge, then goes back to UTC. With
    // two-minute steps a start at 16:29:02 gives 16:30:00. Division truncates towards zero, which
    // already rounds a negative time up, so only a positive remainder adds one.
    std::int64_t tick = (local / stepMs + (local % stepMs > 0 ? 1 : 0)) * stepMs - offsetMs;
    const QString format = *step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    AxisScale scale;
    scale.title = "time";
    scale.low = 0;
    scale.high = static_cast<double>(endMs - beginMs) / 1000.0;
    for (; tick <= endMs; tick += stepMs) {
        scale.ticks.push_back(
            {static_cast<double>(tick - beginMs) / 1000.0,
             QDateTime::fromMSecsSinceEpoch(tick).toString(format).toStdString()});
    }
    return scale;
}

QString TrendImageTitle(std::int64_t beginMs, std::int64_t endMs) {
    // The dates compared below are local ones, so ten minutes across local midnight name both
    // days.
    const QDateTime begin = QDateTime::fromMSecsSinceEpoch(beginMs);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(endMs);
    const QString endText =
        end.toString(begin.date() == end.date() ? QStringLiteral("HH:mm:ss")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("TolvexUSB trend, %1 to %2")
        .arg(begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), endText);
}
