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

QString PlotTrendPng(const TrendTraces& traces, double xBegin, double xEnd, const QString& xTitle,
                     const QString& path, QSize size) {
    QGraphicsScene scene;
    auto* chart = new QChart;  // the scene owns it
    scene.addItem(chart);
    CTrendChart trend(chart);
    trend.Show(traces, xBegin, xEnd, xTitle);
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
