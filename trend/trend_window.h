// SPDX-License-Identifier: MIT
#pragma once
// "TolvexUSB - Trend": voltage and current of the recent past against time, with a summary of each
// channel since the first reading in view when the window opened, or since Reset. What it shows
// is CTrendModel's; this is its widgets.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "sinks/clock.h"
#include "trend/trend_model.h"

class CStoreTraces;
class CTrendMeterBar;
struct MeterIdentity;
class ITrendAlarms;
class ITrendTotals;
class CTrendChart;
class CTrendHistory;
class CTrendTable;
class CTrendView;
class QComboBox;
class QLabel;
class QCheckBox;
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
    // The power trace with its own axis, beside voltage and current.
    void SetPowerShown(bool shown);
    // The table of the readings in view in the chart's place, or the chart again.
    void SetTableShown(bool shown);
    // The history store at `path`, read only, for the day, the week, everything and browsing;
    // an empty path for none (the kept hour alone). Returns why it could not be read, empty when
    // it could; the window goes on with the kept hour then.
    QString SetHistory(const QString& path);
    // Browsing, as the wheel, a drag and the keys do it: the view stops following the present
    // until Live. `anchor` is the share of the plot's width the zoom keeps in place.
    void Zoom(double factor, double anchor = 0.5);
    void Pan(double share);
    void GoLive();
    // The limits and alarms to draw and acknowledge; null for none. They outlive the window.
    // They are the own meter's: another meter chosen shows its alarms from the store.
    void SetAlarms(ITrendAlarms* alarms);
    // The totals kept for the own meter, shown under the summary while it is shown, with a button
    // that sets them to zero after asking; null for none. They outlive the window.
    void SetKeptTotals(ITrendTotals* totals);
    QString KeptTotalsText() const;
    // What "Reset totals" does once the user said yes.
    void ResetKeptTotals();
    // The meter the window's own readings come from, asked for as the store's meters are read.
    void SetOwnMeter(std::function<MeterIdentity()> own);
    // The choice of the meter shown and a second one beside it.
    CTrendMeterBar* MeterBar() const { return meters_; }
    // The standing alarms acknowledged, as the button does.
    void AcknowledgeAlarms();
    void ResetStats();
    // Axes and summary in a newly chosen separator at once, what they show unchanged.
    void SetSeparator(char separator);
    // "trend-2026-12-24-1639.png": what the file dialogs offer, named for the present minute.
    static QString DefaultFileName(std::int64_t nowMs, const char* extension);

    const CTrendModel& Model() const { return model_; }
    const CValueStats& VoltageStats() const { return model_.VoltageStats(); }
    const CValueStats& CurrentStats() const { return model_.CurrentStats(); }
    CTrendView* View() const { return view_; }
    CTrendTable* Table() const { return table_; }
    const CTrendChart& Chart() const;
    QString SummaryText(int row, int column) const;
    // "Current (mA)": the row's channel and the unit its values are in.
    QString SummaryTitle(int row) const;
    // What the summary covers, whether the view is paused, what was last saved.
    QString CoverageText() const;
    // What the cursor reads out: the time, voltage and current of the reading nearest it.
    QString CursorText() const;
    // "Charge 12.34 mAh, energy 45.67 mWh over 1 h 02 min".
    QString TotalsText() const;
    QString PausedText() const;
    QString NoteText() const;
    // What the plot area says when it has nothing to draw.
    QString EmptyViewText() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowNote(const QString& note);
    // After a browsing step: drawn at once, paused or not.
    void Redraw();
    // Its smallest size from its controls as they are now, and placed beside its parent.
    void FitToContent();
    void ShowKeptTotals();
    // The share of the plot area's width at `x` in the view's coordinates.
    double ShareAt(double x);
    // The pixel columns the chart draws on.
    int Columns() const;
    void ShowInChart(const TrendTraces& traces);
    // Another meter chosen: drawn and summed up at once, paused or not.
    void ShowMeter();
    // The table on the range in view, where it is shown.
    void FollowInTable();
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
    QCheckBox* power_;
    QPushButton* tableShown_;
    QPushButton* live_;
    QPushButton* acknowledge_;
    std::unique_ptr<CStoreTraces> store_;
    CTrendMeterBar* meters_;
    std::optional<double> dragFrom_;  // where a drag started, in the view's coordinates
    CTrendView* view_;
    CTrendTable* table_;
    QWidget* content_;  // all of it, inside a scroll area
    QLabel* summaryTitles_[kSummaryRows] = {};
    QLabel* summary_[kSummaryRows][kSummaryColumns] = {};
    QLabel* coverage_;
    QLabel* totals_;
    QLabel* keptTotals_;
    QPushButton* resetKeptTotals_;
    ITrendTotals* kept_ = nullptr;
    QLabel* cursor_;
    QLabel* pausedLabel_;
    QLabel* note_;
    QLabel* emptyView_;
    QTimer* noteExpiry_;
    QTimer* refresh_;
};
