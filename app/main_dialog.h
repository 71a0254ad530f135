// SPDX-License-Identifier: MIT
#pragma once
// The main window: the Qt view of the main-window presenter. It builds the controls from dialog
// template 102, routes its timers, buttons and window menu to the presenter and does what the
// presenter asks in Qt's words. It owns the trend window's history and the history store's sink,
// both sinks of the session.

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "app/history_link.h"
#include "app/profile_file.h"
#include "app/window_alarms.h"
#include "app/window_totals.h"
#include "desktop/alarm_notices.h"
#include "desktop/desktop_notifier.h"
#include "logger/window_broker.h"
#include "presenter/limit_presenter.h"
#include "presenter/main_presenter.h"
#include "resources/template_builder.h"
#include "trend/trend_history.h"
#include "trend/trend_window.h"

class QMenu;

class CMeterDialog : public QDialog, private IMainView {
    Q_OBJECT

  public:
    // `port` is the program's one serial link; it outlives the dialog. `history` is what the
    // command line chose for the store, over the profile's choice.
    explicit CMeterDialog(IByteSource& port, const HistoryRequest& history = {},
                          QWidget* parent = nullptr);
    ~CMeterDialog() override;

    // The start-up sequence, then the modal loop; returns the dialog's result.
    int DoModal();
    // The start-up sequence; then what the store remembers of the meter, now that its port is
    // known.
    bool OnInitDialog();

    // Timer 1 and timer 2.
    void OnPollTick() { presenter_.OnPollTick(); }
    void OnStatusTick() { presenter_.OnStatusTick(); }
    // Buttons 1001 and 1002.
    void StartRecord() { presenter_.StartRecord(); }
    void StopRecord() { presenter_.StopRecord(); }

    void OnOptions();
    void OnAbout() { presenter_.OnAbout(); }
    // Opens the trend window, or raises it when it is open.
    void OnTrend();
    // The History dialog; on OK its settings are saved and the store follows them.
    void OnHistory();
    // The Limits dialog; on OK its limits are watched from now on and kept in the profile.
    void OnLimits();
    // Window-menu commands: the About entry and the window's own commands.
    void OnSysCommand(unsigned command);

    QWidget* Control(int id) const { return controls_.Control(id); }
    QString ControlText(int id) const { return controls_.Text(id); }
    QMenu* SystemMenu() const { return systemMenu_; }
    const CMainPresenter& Presenter() const { return presenter_; }
    CMainPresenter& Presenter() { return presenter_; }
    CMeterSession& Session() { return presenter_.Session(); }
    const CTrendHistory& History() const { return history_; }
    bool TimersRunning() const { return presenter_.TimersRunning(); }
    CTrendWindow* TrendWindow() const { return trendWindow_; }
    // The history store the window writes, empty when none: the one to read for earlier runs.
    const std::string& HistoryPath() const { return store_.HistoryPath(); }
    const CHistoryLink& Store() const { return store_; }
    const CWindowBroker& Broker() const { return broker_; }
    // The note that shows the store's messages; null until the first.
    QMessageBox* HistoryNote() const { return historyNote_; }
    // The meter's energy and limits; the trend window acknowledges alarms through it.
    CLimitPresenter& LimitsPresenter() { return limits_; }
    IAlarmAcknowledge& AlarmAcknowledge() { return limits_; }

  public slots:
    void done(int result) override;

  protected:
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // IMainView
    void SetText(int id, const std::string& text) override;
    void Enable(int id, bool enabled) override;
    void MakeDefault(int id) override;
    void RedrawNow(int id) override;
    void SetTooltip(int id, const std::string& text) override;
    void ShowBox(const std::string& text, const std::string& caption, BoxOwner owner) override;
    bool StartTimer(int id, int periodMs) override;
    void StopTimer(int id) override;
    void AppendAboutEntry(const std::string& text) override;
    void SetIcons() override;
    void CreateDisplayFont() override;
    void DestroyDisplayFont() override;
    bool RunOptions(OptionsValues& values) override;
    // The store's news: on standard error, and in a note that leaves the window working.
    void ShowStoreMessage(const std::string& text);
    void PlaceBeside(QWidget& note) const;
    void UseHistorySettings(const HistorySettings& settings, const HistoryRequest& request);
    void ShowAlarmColour(bool standing) override;

    CDialogControls controls_;
    CProfileFile profile_;
    CTrendHistory history_;
    CWindowBroker broker_{ProfilePath().toStdString()};
    CMainPresenter presenter_;
    CProfileFile historyProfile_{ProfilePath(), kHistorySection};
    CProfileFile limitsProfile_;
    CDesktopNotifier notifier_;
    CAlarmNotices notices_;
    CLimitPresenter limits_;
    CHistoryLink store_;  // after the limits, whose alarms and totals it writes
    CWindowTotals keptTotals_{limits_.Energy()};
    std::unique_ptr<CWindowAlarms> trendAlarms_;  // from the trend window's first opening
    std::unique_ptr<QFont> displayFont;
    std::map<int, int> timers_;  // the presenter's timer number to Qt's
    QIcon icon;
    QMenu* systemMenu_ = nullptr;
    QPointer<CTrendWindow> trendWindow_;
    QPointer<QMessageBox> historyNote_;
    bool shuttingDown_ = false;  // the store's last words on standard error only
};
