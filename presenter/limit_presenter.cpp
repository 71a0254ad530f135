// SPDX-License-Identifier: MIT
#include "presenter/limit_presenter.h"

#include <utility>
#include <vector>

#include "alarms/limit_text.h"

CLimitPresenter::CLimitPresenter(CMainPresenter& presenter, IMainView& view, MessageHandler tell)
    : presenter_(presenter),
      view_(view),
      commands_(std::move(tell)),
      watch_(std::make_unique<CLimitWatch>(limits_, presenter.Session().Clock())) {
    presenter_.Session().AddSink(energy_);
    presenter_.Session().AddSink(*watch_);
    presenter_.Session().AddSink(*this);
    watch_->AddListener(*this);
}

CLimitPresenter::~CLimitPresenter() {
    presenter_.Session().RemoveSink(*this);
    presenter_.Session().RemoveSink(*watch_);
    presenter_.Session().RemoveSink(energy_);
}

std::string CLimitPresenter::SetLimits(const std::vector<LimitSetting>& limits) {
    if (std::string why = CheckLimits(limits); !why.empty()) {
        return why;
    }
    auto watch = std::make_unique<CLimitWatch>(limits, presenter_.Session().Clock());
    watch->AddListener(*this);
    presenter_.Session().RemoveSink(*watch_);
    presenter_.Session().AddSink(*watch);
    watch_ = std::move(watch);
    limits_ = limits;
    // New limits start with no alarm standing.
    ShowColour();
    return {};
}

void CLimitPresenter::AddListener(IAlarmListener& listener) {
    listeners_.push_back(&listener);
}

void CLimitPresenter::RemoveListener(IAlarmListener& listener) {
    std::erase(listeners_, &listener);
}

void CLimitPresenter::AcknowledgeAlarms() {
    watch_->AcknowledgeAll();
}

bool CLimitPresenter::AlarmsStand() const {
    return watch_->AnyStands();
}

void CLimitPresenter::OnAlarm(const AlarmNotice& notice) {
    if (notice.event.kind == AlarmEventKind::kRise) {
        const LimitActions& actions = notice.limit->actions;
        if (actions.stopRecording && presenter_.Recording()) {
            presenter_.StopRecord();
        }
        if (actions.startRecording && !presenter_.Recording()) {
            presenter_.StartRecord();
        }
    }
    commands_.OnAlarm(notice);
    for (IAlarmListener* listener : listeners_) {
        listener->OnAlarm(notice);
    }
    ShowColour();
}

void CLimitPresenter::OnStatusTick(const Stamp& /*stamp*/) {
    commands_.ReportEnded();
}

void CLimitPresenter::ShowColour() {
    const bool standing = watch_->AnyStands();
    if (standing != shownStanding_) {
        shownStanding_ = standing;
        view_.ShowAlarmColour(standing);
    }
}
