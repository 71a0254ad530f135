// SPDX-License-Identifier: MIT
#include "trend/trend_plot.h"

#include <QBuffer>
#include <QChart>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include "trend/trend_chart.h"
#include "trend/trend_traces.h"

QString PlotTrendPng(const std::vector<TrendSample>& samples, const QString& path, QSize size) {
    const std::int64_t beginMs = samples.empty() ? 0 : samples.front().timeMs;
    const std::int64_t endMs =
        samples.empty() ? 1000 : std::max(samples.back().timeMs, beginMs + 1);
    const TimeAxis& axis = TimeAxisFor(endMs - beginMs);
    // Each pixel column of the image gets at most its smallest and largest value.
    CTraceBuilder builder(beginMs, endMs, size.width(), beginMs, axis);
    for (const TrendSample& sample : samples) {
        builder.Add(sample.timeMs, sample.reading);
    }

    QGraphicsScene scene;
    auto* chart = new QChart;  // the scene owns it
    scene.addItem(chart);
    CTrendChart trend(chart);
    trend.Show(builder.Take(), 0.0, static_cast<double>(endMs - beginMs) / axis.unitMs,
               QString::fromLatin1(axis.title));
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    chart->layout()->activate();

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    scene.render(&painter, area, area);
    painter.end();
    // Encoded in memory, then written through a QFile, which knows why a file cannot be written;
    // QImage::save only says that it failed (and libpng complains on standard error).
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QStringLiteral("the image could not be encoded as PNG");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush()) {
        return file.errorString();
    }
    file.close();
    return file.error() != QFileDevice::NoError ? file.errorString() : QString();
}
