// SPDX-License-Identifier: MIT
#include "trend/trend_view.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "trend/chart_colors.h"

CTrendView::CTrendView(char separator, QWidget* parent) : QWidget(parent), chart_(separator) {
    // The frame covers every pixel: nothing to clear before it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    chart_.SetColors(ChartColorsFor(palette()));
}

void CTrendView::Show(TrendTraces traces, const AxisScale& time, TraceStyle style) {
    const std::uint64_t before = chart_.FrameVersion();
    chart_.Show(std::move(traces), time, style);
    if (chart_.FrameVersion() != before) {
        update();
    } else {
        update(ToQRectF(LaidOut().plot).toAlignedRect());
    }
}

void CTrendView::SetColors(const ChartColors& colors) {
    chart_.SetColors(colors);
    update();
}

void CTrendView::SetPowerShown(bool shown) {
    chart_.SetPowerShown(shown);
    update();
}

void CTrendView::SetSeparator(char separator) {
    chart_.SetSeparator(separator);
    update();
}

QRectF CTrendView::PlotArea() {
    return ToQRectF(LaidOut().plot);
}

const ChartLayout& CTrendView::LaidOut() {
    const FrameKey key{size(), 1, chart_.FrameVersion()};
    if (!(key == layoutKey_)) {
        const CQtChartPainter measure(nullptr, font(), texts_);
        layout_ = chart_.LayOut(FromQRectF(QRectF(rect())), measure);
        layoutKey_ = key;
    }
    return layout_;
}

const QPixmap& CTrendView::Frame() {
    const FrameKey key{size(), devicePixelRatioF(), chart_.FrameVersion()};
    if (!(key == frameKey_)) {
        frame_ = QPixmap(size() * key.pixelRatio);
        frame_.setDevicePixelRatio(key.pixelRatio);
        QPainter painter(&frame_);
        CQtChartPainter chartPainter(&painter, font(), texts_);
        chart_.PaintFrame(chartPainter, LaidOut());
        frameKey_ = key;
    }
    return frame_;
}

void CTrendView::paintEvent(QPaintEvent* event) {
    const QPixmap& frame = Frame();
    QPainter painter(this);
    const QRect dirty = event->rect();
    const qreal ratio = frame.devicePixelRatio();
    painter.drawPixmap(dirty, frame,
                       QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    if (dirty.intersects(ToQRectF(LaidOut().plot).toAlignedRect())) {
        CQtChartPainter chartPainter(&painter, font(), texts_);
        chart_.PaintTraces(chartPainter, layout_);
    }
}

void CTrendView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        SetColors(ChartColorsFor(palette()));
    }
    if (event->type() == QEvent::FontChange) {
        // Labels and plot area measured again in the new font.
        layoutKey_ = {};
        frameKey_ = {};
        update();
    }
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_trend_view.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
