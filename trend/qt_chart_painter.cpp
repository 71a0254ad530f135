// SPDX-License-Identifier: MIT
#include "trend/qt_chart_painter.h"

#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QTransform>
#include <cmath>

namespace {

constexpr double kTitleScale = 1.4;
// A thin line: a wider one costs a stroke outline per point at every paint.
constexpr double kLineWidth = 1.0;
// Texts of this many kinds are kept laid out; more are laid out again.
constexpr qsizetype kMostTexts = 256;

int IndexOf(ChartFont font) {
    return static_cast<int>(font);
}

}  // namespace

QColor ToQColor(const ChartColor& color) {
    return QColor(color.red, color.green, color.blue, color.alpha);
}

ChartColor FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
            static_cast<std::uint8_t>(rgb.blue()), static_cast<std::uint8_t>(rgb.alpha())};
}

QRectF ToQRectF(const ChartRect& rect) {
    return QRectF(rect.left, rect.top, rect.width, rect.height);
}

ChartRect FromQRectF(const QRectF& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

const QStaticText& CQtChartTexts::Get(ChartFont kind, const std::string& text, const QFont& font) {
    Kept& kept = kept_[IndexOf(kind)];
    if (font != kept.font || kept.texts.size() >= kMostTexts) {
        kept.texts.clear();
        kept.font = font;
    }
    const QString key = QString::fromStdString(text);
    auto found = kept.texts.find(key);
    if (found == kept.texts.end()) {
        QStaticText laid(key);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        found = kept.texts.insert(key, laid);
    }
    return *found;
}

CQtChartPainter::CQtChartPainter(QPainter* painter, const QFont& font, CQtChartTexts& texts)
    : painter_(painter), fonts_{font, font, font}, texts_(texts) {
    fonts_[IndexOf(ChartFont::kAxisTitle)].setBold(true);
    QFont& title = fonts_[IndexOf(ChartFont::kTitle)];
    if (font.pointSizeF() > 0) {
        title.setPointSizeF(font.pointSizeF() * kTitleScale);
    } else {
        title.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * kTitleScale)));
    }
}

const QFont& CQtChartPainter::FontOf(ChartFont font) const {
    return fonts_[IndexOf(font)];
}

ChartSize CQtChartPainter::MeasureText(const std::string& text, ChartFont font) const {
    const QSizeF size = texts_.Get(font, text, FontOf(font)).size();
    return {size.width(), size.height()};
}

double CQtChartPainter::LineHeight(ChartFont font) const {
    return QFontMetricsF(FontOf(font)).height();
}

void CQtChartPainter::Fill(const ChartRect& rect, const ChartColor& color) {
    painter_->fillRect(ToQRectF(rect), ToQColor(color));
}

void CQtChartPainter::Polyline(std::span<const ChartPoint> points, const ChartColor& color) {
    if (points.empty()) {
        return;
    }
    const QColor qcolor = ToQColor(color);
    painter_->setPen(QPen(qcolor, kLineWidth));
    painter_->setBrush(qcolor);
    if (points.size() == 1) {
        // A lone reading between two gaps shows as a dot.
        painter_->drawEllipse(QPointF(points[0].x, points[0].y), 1.5, 1.5);
        return;
    }
    line_.clear();
    for (const ChartPoint& p : points) {
        line_.append(QPointF(p.x, p.y));
    }
    painter_->drawPolyline(line_);
}

void CQtChartPainter::Band(std::span<const ChartRect> bars, const ChartColor& color) {
    if (bars.empty()) {
        return;
    }
    // Bars of a colour that lets the background through are blended one by one, and Qt hands
    // each one taller than some hundred pixels to its thread pool and waits: a band of noisy
    // readings cost tens of milliseconds so. Opaque into an image of their own, then the image
    // blended once, they look the same (they never overlap) at a fraction of the cost.
    QList<QRectF> rects;
    rects.reserve(static_cast<qsizetype>(bars.size()));
    QRectF bounds;
    for (const ChartRect& bar : bars) {
        rects.append(ToQRectF(bar));
        bounds |= rects.back();
    }
    const QRect area = bounds.toAlignedRect();
    const qreal ratio = painter_->device()->devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    if (pixels.isEmpty()) {
        return;
    }
    if (band_.size() != pixels) {
        band_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    band_.setDevicePixelRatio(ratio);
    band_.fill(Qt::transparent);
    {
        QPainter bandPainter(&band_);
        bandPainter.translate(-QPointF(area.topLeft()));
        bandPainter.setPen(Qt::NoPen);
        bandPainter.setBrush(QColor(color.red, color.green, color.blue));
        bandPainter.drawRects(rects.constData(), static_cast<int>(rects.size()));
    }
    const qreal opacity = painter_->opacity();
    painter_->setOpacity(opacity * color.alpha / 255.0);
    painter_->drawImage(QPointF(area.topLeft()), band_);
    painter_->setOpacity(opacity);
}

void CQtChartPainter::Text(const std::string& text, ChartFont font, const ChartPoint& centre,
                           double degrees, const ChartColor& color) {
    const QStaticText& laid = texts_.Get(font, text, FontOf(font));
    const QSizeF size = laid.size();
    painter_->setPen(ToQColor(color));
    painter_->setFont(FontOf(font));
    if (degrees == 0) {
        painter_->drawStaticText(QPointF(centre.x - size.width() / 2, centre.y - size.height() / 2),
                                 laid);
        return;
    }
    painter_->save();
    painter_->translate(centre.x, centre.y);
    painter_->rotate(degrees);
    painter_->drawStaticText(QPointF(-size.width() / 2, -size.height() / 2), laid);
    painter_->restore();
}

void CQtChartPainter::Clip(const ChartRect& rect) {
    painter_->setClipRect(ToQRectF(rect));
}

void CQtChartPainter::Unclip() {
    painter_->setClipping(false);
}
