// SPDX-License-Identifier: MIT
#include "app/history_link.h"

#include <utility>

#include "history/alarm_state.h"

std::string ChooseHistoryPath(const HistoryRequest& request, const HistorySettings& settings) {
    if (request.none) {
        return {};
    }
    if (request.file) {
        return *request.file;
    }
    if (!settings.keep) {
        return {};
    }
    return settings.file.empty() ? DefaultHistoryPath() : settings.file;
}

CHistoryLink::CHistoryLink(CMeterSession& session, CLimitPresenter& limits,
                           MessageHandler onMessage)
    : session_(session), limits_(limits), onMessage_(std::move(onMessage)) {}

CHistoryLink::~CHistoryLink() {
    Close();
}

void CHistoryLink::Use(const std::string& path, int retentionDays) {
    if (sink_ && path == path_ && retentionDays == retentionDays_) {
        return;
    }
    Close();
    path_ = path;
    retentionDays_ = retentionDays;
    if (path_.empty()) {
        return;
    }
    sink_ = std::make_unique<CHistorySink>(path_, onMessage_, HistoryRetention{retentionDays, {}});
    sink_->KeepEnergy(limits_.Energy());
    limits_.AddListener(*sink_);
    session_.AddSink(*sink_);
}

void CHistoryLink::Close() {
    if (!sink_) {
        return;
    }
    session_.RemoveSink(*sink_);
    limits_.RemoveListener(*sink_);
    sink_->Close();
    sink_.reset();
    path_.clear();
}

void CHistoryLink::Recall(const MeterIdentity& meter) {
    if (path_.empty()) {
        return;
    }
    const MeterMemory memory = RecallMeter(path_, meter);
    if (memory.energy) {
        limits_.Energy().Restore(*memory.energy);
    }
    RestoreAlarms(limits_.Watch(), meter, memory.alarms);
    limits_.ShowRestored();
}
