// SPDX-License-Identifier: MIT
#pragma once
// The meter's energy and limits beside the main window: both are sinks of the window's session.
// An alarm that rises does the limit's actions (stop or start recording through the presenter, a
// command), and while any alarm stands the reading texts are in the alarm colour. Others who
// want to hear of alarms (the desktop, the history store) are listeners.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/alarm_acknowledge.h"
#include "alarms/command_action.h"
#include "alarms/limit_watch.h"
#include "energy/energy_sink.h"
#include "presenter/main_presenter.h"

class CLimitPresenter final : public IAlarmAcknowledge,
                              private IAlarmListener,
                              private IReadingSink {
  public:
    using MessageHandler = std::function<void(const std::string&)>;

    // `presenter` and `view` outlive this; `tell` hears of commands that failed.
    CLimitPresenter(CMainPresenter& presenter, IMainView& view, MessageHandler tell);
    ~CLimitPresenter() override;
    CLimitPresenter(const CLimitPresenter&) = delete;
    CLimitPresenter& operator=(const CLimitPresenter&) = delete;

    // The limits from now on, when they hold together (CheckLimits): an empty text. Otherwise
    // why not, and the limits watched stay as they were.
    std::string SetLimits(const std::vector<LimitSetting>& limits);
    const std::vector<LimitSetting>& Limits() const { return limits_; }
    // Told of every rise, clear and acknowledgement, after the actions.
    void AddListener(IAlarmListener& listener);
    void RemoveListener(IAlarmListener& listener);

    void AcknowledgeAlarms() override;
    bool AlarmsStand() const override;

    // After the watch's alarms and the totals were restored from before a restart: the reading
    // texts coloured as the alarms stand.
    void ShowRestored() { ShowColour(); }

    CEnergySink& Energy() { return energy_; }
    const CEnergySink& Energy() const { return energy_; }
    CLimitWatch& Watch() { return *watch_; }

  private:
    void OnAlarm(const AlarmNotice& notice) override;
    // IReadingSink: ended commands are told at each status tick.
    void OnReading(const StampedReading& /*reading*/) override {}
    void OnStatusTick(const Stamp& stamp) override;
    void ShowColour();

    CMainPresenter& presenter_;
    IMainView& view_;
    CEnergySink energy_;
    CCommandAction commands_;
    std::vector<LimitSetting> limits_;
    std::unique_ptr<CLimitWatch> watch_;
    std::vector<IAlarmListener*> listeners_;
    bool shownStanding_ = false;
};
