// SPDX-License-Identifier: MIT
#pragma once
// Draws voltage and current traces on one chart with two value axes; the trend window and
// tolvexusb-decode --plot both draw through it.

#include <QColor>
#include <QString>
#include <vector>

#include "trend/trend_traces.h"

class QChart;
class QLineSeries;
class QValueAxis;

class CTrendChart {
  public:
    // Fills `chart` (not owned) with its axes; the series are added as the traces need them.
    explicit CTrendChart(QChart* chart);

    // Replaces what is drawn: the traces over x from `xBegin` to `xEnd`.
    void Show(const TrendTraces& traces, double xBegin, double xEnd, const QString& xTitle);

    QChart* Chart() const { return chart_; }

  private:
    struct Channel {
        QValueAxis* axis = nullptr;
        QColor color;
        std::vector<QLineSeries*> series;  // one per segment; spare ones are kept empty
    };

    void AddChannel(Channel& channel, const QString& title, QColor color, Qt::Alignment side);
    void ShowChannel(Channel& channel, const ChannelTrace& trace);

    QChart* chart_;
    QValueAxis* timeAxis_;
    Channel voltage_;
    Channel current_;
};
