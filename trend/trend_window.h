// SPDX-License-Identifier: MIT
#pragma once
// "TolvexUSB - Trend": voltage and current of the recent past against time, with a summary of each
// channel since the first reading in view when the window opened, or since Reset. What it shows
// is CTrendModel's; this is its widgets.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "sinks/clock.h"
#include "trend/trend_model.h"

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

    const CTrendModel& Model() const { return model_; }
    const CValueStats& VoltageStats() const { return model_.VoltageStats(); }
    const CValueStats& CurrentStats() const { return model_.CurrentStats(); }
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
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowNote(const QString& note);
    void ShowInChart(const TrendTraces& traces);
    void WriteSummary();
    void AskSaveImage();
    void AskExportCsv();
    // The file dialog offering the default name, then `write`; a note in the window when done.
    void AskAndWrite(const QString& caption, const char* extension, const QString& filter,
                     const QString& done, const std::function<QString(const QString&)>& write);

    const CTrendHistory& history_;
    CTrendModel model_;

    QComboBox* span_;
    QPushButton* pause_;
    CTrendView* view_;
    QWidget* content_;  // all of it, inside a scroll area
    QLabel* summaryTitles_[kSummaryRows] = {};
    QLabel* summary_[kSummaryRows][kSummaryColumns] = {};
    QLabel* coverage_;
    QLabel* pausedLabel_;
    QLabel* note_;
    QLabel* emptyView_;
    QTimer* noteExpiry_;
    QTimer* refresh_;
};
