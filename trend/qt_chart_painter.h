// SPDX-License-Identifier: MIT
#pragma once
// The trend chart's painter on Qt: QPainter draws, QStaticText lays the texts out once and keeps
// them, and the chart's plain colours and shapes become Qt's.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include "trend/chart_painter.h"

class QPainter;

QColor ToQColor(const ChartColor& color);
ChartColor FromQColor(const QColor& color);
QRectF ToQRectF(const ChartRect& rect);
ChartRect FromQRectF(const QRectF& rect);

// The chart's texts laid out once and kept between paints: when an axis moves, most of its labels
// stay what they were, and the titles and legend stay the same.
class CQtChartTexts {
  public:
    // `text` laid out in `font`; the kind's texts in another font are dropped.
    const QStaticText& Get(ChartFont kind, const std::string& text, const QFont& font);

  private:
    struct Kept {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    Kept kept_[3];
};

class CQtChartPainter final : public IChartPainter {
  public:
    // Labels in `font`, axis titles in its bold, the title larger; painting on `painter`, which
    // may be null for a painter that only measures.
    CQtChartPainter(QPainter* painter, const QFont& font, CQtChartTexts& texts);

    ChartSize MeasureText(const std::string& text, ChartFont font) const override;
    double LineHeight(ChartFont font) const override;
    void Fill(const ChartRect& rect, const ChartColor& color) override;
    void Polyline(std::span<const ChartPoint> points, const ChartColor& color) override;
    void Band(std::span<const ChartRect> bars, const ChartColor& color) override;
    void Text(const std::string& text, ChartFont font, const ChartPoint& centre, double degrees,
              const ChartColor& color) override;
    void Clip(const ChartRect& rect) override;
    void Unclip() override;

  private:
    const QFont& FontOf(ChartFont font) const;

    QPainter* painter_;
    // Kept between the runs of a paint: each fills the room of the last.
    QPolygonF line_;
    QImage band_;  // a band's bars, kept for the next band of its size
    QFont fonts_[3];
    CQtChartTexts& texts_;
};
