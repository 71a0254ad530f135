// SPDX-License-Identifier: MIT
#pragma once
// The main window: the Qt view of the meter session. It builds the controls from dialog template
// 102, routes the two timers and the buttons to the session and shows what the session reports.

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <memory>
#include <string>

#include "app/session_controls.h"
#include "resources/template_builder.h"
#include "session/meter_session.h"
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

    // Timer 1 and timer 2.
    void OnPollTick() { session_.OnPollTick(); }
    void OnStatusTick() { session_.OnStatusTick(); }
    // Buttons 1001 and 1002.
    void StartRecord() { session_.StartRecord(); }
    void StopRecord() { session_.StopRecord(); }

    void OnOptions();
    void OnAbout();
    // Opens the trend window, or raises it when it is open.
    void OnTrend();
    // Window-menu commands: the About entry and the window's own commands.
    void OnSysCommand(unsigned command);

    QWidget* Control(int id) const { return controls_.Control(id); }
    QString ControlText(int id) const { return controls_.Text(id); }
    QMenu* SystemMenu() const { return systemMenu_; }
    const CMeterSession& Session() const { return session_; }
    CMeterSession& Session() { return session_; }
    bool TimersRunning() const { return pollTimer != 0 && statusTimer != 0; }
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
    void AppendAboutEntry();

    CDialogControls controls_;
    CSessionControls shown_{controls_};  // where the session's reports go
    CMeterSession session_;
    std::unique_ptr<QFont> displayFont;
    int pollTimer = 0;
    int statusTimer = 0;
    QIcon icon;
    QMenu* systemMenu_ = nullptr;
    bool destroyed_ = false;
    QPointer<CTrendWindow> trendWindow_;
};
