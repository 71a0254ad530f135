// SPDX-License-Identifier: MIT
#include "app/history_link.h"

#include <utility>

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

CHistoryLink::CHistoryLink(CMeterSession& session, MessageHandler onMessage)
    : session_(session), onMessage_(std::move(onMessage)) {}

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
    session_.AddSink(*sink_);
}

void CHistoryLink::Close() {
    if (!sink_) {
        return;
    }
    session_.RemoveSink(*sink_);
    sink_->Close();
    sink_.reset();
    path_.clear();
}
