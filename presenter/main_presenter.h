// SPDX-License-Identifier: MIT
#pragma once
// The main window's behaviour, once for every window: the control texts, the start-up sequence,
// timers 1 and 2, Start and Stop record with the default button, Options and About, shutdown, and
// the tooltips that say why the port is not ready and why the last Start failed. A window
// implements IMainView and routes its events here; the meter itself is the session's.

#include <cstdint>
#include <string>

#include "presenter/main_view.h"
#include "session/meter_session.h"
#include "session/record_sink.h"
#include "settings/app_settings.h"
#include "settings/profile.h"

inline constexpr int kPollTimerId = 1;
inline constexpr int kStatusTimerId = 2;
inline constexpr int kPollPeriodMs = 100;
inline constexpr int kStatusPeriodMs = 1200;

class CMainPresenter final : private IReadingSink, private IPortWarnings {
  public:
    // `profile` keeps the settings between runs; `port` is the program's one serial link. Both
    // outlive the presenter.
    CMainPresenter(IMainView& view, IProfile& profile, IByteSource& port,
                   IClock& clock = SystemClock());
    ~CMainPresenter() override;
    CMainPresenter(const CMainPresenter&) = delete;
    CMainPresenter& operator=(const CMainPresenter&) = delete;

    // The start-up sequence after the window's own initialisation; false when a timer could not
    // be made ("Timer error!"), the steps after it then skipped.
    bool OnInitDialog();
    // A window timer: 1 is the poll tick, 2 the status tick.
    void OnTimer(int id);
    // Timer 1.
    void OnPollTick() { session_.OnPollTick(); }
    // Timer 2: current range (1005), meter status (1009, and "---" in 1003 and 1004 when no frame
    // came since the last tick), then RecordTick through the sinks, then the fresh-data flag.
    void OnStatusTick();
    // A button of the main window: 1000 Options, 1001 Start record, 1002 Stop record; false for
    // any other.
    bool OnButton(int id);
    // Button 1001: creates the record file and writes its header; when it cannot, nothing
    // changes but the reason in Start record's tooltip. Then Stop record becomes the default
    // button and Start record and Options are disabled.
    void StartRecord();
    // Button 1002: the buttons back, and the file closed.
    void StopRecord();
    // Button 1000: the Options dialog on the settings; on OK they are applied and saved, and the
    // port reopened when its number changed.
    void OnOptions();
    // The Options dialog on its construction values, applied to nothing.
    void OnAbout();
    // A window-menu command; true when it was the About entry (and About has run).
    bool OnSysCommand(unsigned command);
    // Shutdown: timers, display font, record file. Once only.
    void DestroyWindow();

    // The name the sinks know the meter by; empty: the port's, "port 1".
    void SetMeterName(std::string name);

    const AppSettings& Settings() const { return settings_; }
    bool Recording() const { return recorder_.Recording(); }
    std::int32_t RecordCount() const { return recorder_.RecordCount(); }
    bool TimersRunning() const { return pollTimer_ && statusTimer_; }
    CMeterSession& Session() { return session_; }
    const CMeterSession& Session() const { return session_; }

  private:
    void UseSettings(const AppSettings& settings);
    void OpenPort(int portNumber);
    void ShowText(int id, const std::string& singleByte);
    // IReadingSink: the displays and the port label. Its end of a status tick is the session's to
    // tell, not the window's timer 2 above.
    using IReadingSink::OnStatusTick;
    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;
    // IPortWarnings: a box without owner, caption "Warning!".
    void ShowWarning(const std::string& text) override;

    IMainView& view_;
    IProfile& profile_;
    AppSettings settings_;
    CMeterSession session_;
    CRecordSink recorder_;
    bool pollTimer_ = false;
    bool statusTimer_ = false;
    bool displayFont_ = false;
    bool destroyed_ = false;
    std::string meterName_;
};
