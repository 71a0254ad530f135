// SPDX-License-Identifier: MIT
#pragma once
// The trend chart in a window: its frame (axes, labels, legend, grid) kept painted in a pixmap and
// made again only when it changes, the traces painted over it; a redraw that changes only the
// traces repaints only the plot area.

#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "trend/qt_chart_painter.h"
#include "trend/trend_chart.h"

class CTrendView : public QWidget {
    Q_OBJECT

  public:
    explicit CTrendView(char separator, QWidget* parent = nullptr);

    void Show(TrendTraces traces, const AxisScale& time, TraceStyle style);
    void SetColors(const ChartColors& colors);
    void SetSeparator(char separator);
    void SetPowerShown(bool shown);
    void SetAlarms(ChartAlarms alarms) { chart_.SetAlarms(std::move(alarms)); }

    const CTrendChart& Chart() const { return chart_; }
    // Where the traces go, in this widget's coordinates, at its present size.
    QRectF PlotArea();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // What the frame was made for.
    struct FrameKey {
        QSize size;
        qreal pixelRatio = 0;
        std::uint64_t version = 0;
        bool operator==(const FrameKey&) const = default;
    };

    const ChartLayout& LaidOut();
    // The frame, made again if the size, the screen's pixel ratio or what it shows changed.
    const QPixmap& Frame();

    CTrendChart chart_;
    CQtChartTexts texts_;
    ChartLayout layout_;
    FrameKey layoutKey_;
    QPixmap frame_;
    FrameKey frameKey_;
};
