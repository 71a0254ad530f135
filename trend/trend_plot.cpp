// SPDX-License-Identifier: MIT
#include "trend/trend_plot.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include "trend/png_file.h"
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
    return SavePng(image, path);
}
