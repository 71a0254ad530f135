// SPDX-License-Identifier: MIT
#pragma once
// The main window: owns all run-time state, routes the two timers and the buttons.

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "port/meter_port.h"
#include "recording/record_file.h"
#include "recording/record_schedule.h"
#include "resources/template_builder.h"
#include "settings/app_settings.h"
#include "trend/trend_history.h"
#include "trend/trend_window.h"

class QMenu;

inline constexpr int kPollPeriodMs = 100;
inline constexpr int kStatusPeriodMs = 1200;

class CMeterDialog : public QDialog {
    Q_OBJECT

  public:
    // `port` is the program's one serial link; it outlives the dialog.
    explicit CMeterDialog(CMeterPort& port, QWidget* parent = nullptr);
    ~CMeterDialog() override;

    // The start-up sequence, then the modal loop; returns the dialog's result.
    int DoModal();
    bool OnInitDialog();

    // Timer 1 and the frame handler it drives.
    void OnPollTick();
    void ProcessFrame(const Frame& frame);
    // Timer 2, which also advances recording.
    void OnStatusTick();

    void StartRecord();
    void StopRecord();
    void RecordTick();

    void OnOptions();
    void OnAbout();
    // Opens the trend window, or raises it when it is open.
    void OnTrend();
    // Window-menu commands: the About entry and the window's own commands.
    void OnSysCommand(unsigned command);

    QWidget* Control(int id) const { return controls_.Control(id); }
    QString ControlText(int id) const { return controls_.Text(id); }
    QMenu* SystemMenu() const { return systemMenu_; }

    const AppSettings& Settings() const { return settings; }
    const CalibrationTable& Calibration() const { return calibration; }
    const std::string& RecordLine() const { return recordLine; }
    bool FreshData() const { return freshData; }
    bool HighCurrent() const { return highCurrent; }
    bool Recording() const { return recording; }
    bool TimersRunning() const { return pollTimer != 0 && statusTimer != 0; }
    const CTrendHistory& History() const { return history_; }
    CTrendWindow* TrendWindow() const { return trendWindow_; }

  public slots:
    void done(int result) override;

  protected:
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The shutdown steps: timers, display font, record file.
    void DestroyWindow();
    void SetControlText(int id, const QString& text);
    // Label 1010 follows the port state; its tooltip says why the port is not ready.
    void ShowPortState();
    void AppendAboutEntry();

    CMeterPort& port_;
    AppSettings settings;
    CalibrationTable calibration;
    CFrameAssembler assembler;
    std::string recordLine;
    bool freshData = false;
    bool highCurrent = false;
    bool recording = false;
    RecordSchedule schedule_;  // recordTick and recordCount
    CRecordFile file;
    std::unique_ptr<QFont> displayFont;
    // What the label and its tooltip were last set for.
    std::optional<PortState> shownPortState_;
    PortFault shownPortFault_;
    std::uint64_t assembledConnection_ = 0;  // the port connection the assembler's bytes came from
    int pollTimer = 0;
    int statusTimer = 0;
    QIcon icon;
    CDialogControls controls_;
    QMenu* systemMenu_ = nullptr;
    bool destroyed_ = false;
    CTrendHistory history_;  // every frame since start-up, for the trend window
    QPointer<CTrendWindow> trendWindow_;
};
