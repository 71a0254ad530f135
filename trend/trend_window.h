// SPDX-License-Identifier: MIT
#pragma once
// "TolvexUSB - Trend": voltage and current of the recent past against time, with a summary of each
// channel since the first reading in view when the window opened, or since Reset.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "meter/reading_stats.h"
#include "sinks/clock.h"
#include "trend/axis_ticks.h"

class CTrendChart;
class CTrendHistory;
class CTrendView;
class QComboBox;
class QLabel;
class QPushButton;
class QEvent;
class QTimer;
struct TrendTraces;

class CTrendWindow : public QWidget {
    Q_OBJECT

  public:
    // `history` belongs to the main window and outlives this one, as does `clock`, whose
    // monotonic time places the readings and whose wall time is shown; `separator` is the user's
    // decimal separator for the axes and the summary.
    CTrendWindow(const CTrendHistory& history, char separator, QWidget* parent = nullptr,
                 const IClock& clock = SystemClock());
    ~CTrendWindow() override;

    // Beside `main`, inside its screen, where it leaves the readings in sight; a parent window
    // places it so on construction.
    void PlaceBeside(const QWidget& main);
    // What its controls need at the window's font: its smallest size where the screen has room.
    QSize NeededSize() const;
    // Takes in what the history gained and, unless paused, draws it.
    void Refresh();
    // Each writes the whole file or leaves it as it was, and returns why it could not be written,
    // empty when it was.
    QString SaveImage(const QString& path);
    QString ExportCsv(const QString& path) const;

    void SetSpanIndex(int index);
    void SetPaused(bool paused);
    void ResetStats();
    // Axes and summary in a newly chosen separator at once, what they show unchanged.
    void SetSeparator(char separator);
    // "trend-2026-12-24-1639.png": what the file dialogs offer, named for the present minute.
    static QString DefaultFileName(std::int64_t nowMs, const char* extension);

    const CValueStats& VoltageStats() const { return stats_.Voltage(); }
    const CValueStats& CurrentStats() const { return stats_.Current(); }
    CTrendView* View() const { return view_; }
    const CTrendChart& Chart() const;
    QString SummaryText(int row, int column) const;
    // "Current (mA)": the row's channel and the unit its values are in.
    QString SummaryTitle(int row) const;
    // What the summary covers, whether the view is paused, what was last saved.
    QString CoverageText() const;
    QString PausedText() const;
    QString NoteText() const;
    // What the plot area says when it has nothing to draw.
    QString EmptyViewText() const;

  protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void TakeNewSamples();
    void StartSummary(std::int64_t sinceMs, const QString& what);
    void ShowNote(const QString& note);
    void Redraw();
    // The time axis of the span, in the separator: made once, not at every redraw.
    void ChooseTimeScale();
    void ShowInChart(const TrendTraces& traces);
    void ShowSummary();
    void WriteSummary();
    void AskSaveImage();
    void AskExportCsv();
    // The file dialog offering the default name, then `write`; a note in the window when done.
    void AskAndWrite(const QString& caption, const char* extension, const QString& filter,
                     const QString& done, const std::function<QString(const QString&)>& write);

    const CTrendHistory& history_;
    const IClock& clock_;
    char separator_;
    std::uint64_t seen_;
    CReadingStats stats_;
    CReadingStats shownStats_;  // what the summary shows: stats_ as of the last redraw
    int spanIndex_ = 1;
    AxisScale timeScale_;
    bool paused_ = false;
    std::optional<Stamp> shownAt_;  // the present moment of what the view shows, once drawn

    QComboBox* span_;
    QPushButton* pause_;
    CTrendView* view_;
    QWidget* content_;  // all of it, inside a scroll area
    QLabel* summaryTitles_[2] = {};
    QLabel* summary_[2][4] = {};
    QLabel* coverage_;
    QLabel* pausedLabel_;
    QLabel* note_;
    QLabel* emptyView_;
    QTimer* noteExpiry_;
    QTimer* refresh_;
};
