// SPDX-License-Identifier: MIT
#pragma once
// The window's history store: the store sink registered with the session and with the limits
// (their alarms and energy totals), which store it writes (the command line's choice over the
// profile's), and its messages handed to the window. The trend window reads the same store
// through HistoryPath().

#include <functional>
#include <memory>
#include <string>

#include "app/history_request.h"
#include "history/history_sink.h"
#include "presenter/limit_presenter.h"
#include "session/meter_session.h"
#include "settings/history_settings.h"

// The store to write, empty for none: the command line's word, else the profile's, else the
// default place.
std::string ChooseHistoryPath(const HistoryRequest& request, const HistorySettings& settings);

class CHistoryLink {
  public:
    using MessageHandler = CHistorySink::MessageHandler;

    // Writes nothing until Use. `limits` outlives the link, or sees Close first.
    CHistoryLink(CMeterSession& session, CLimitPresenter& limits, MessageHandler onMessage);
    ~CHistoryLink();
    CHistoryLink(const CHistoryLink&) = delete;
    CHistoryLink& operator=(const CHistoryLink&) = delete;

    // Writes into `path` from now on (empty: into none), deleting what is older than
    // `retentionDays` (0: nothing). The store before is closed first, every reading in it.
    void Use(const std::string& path, int retentionDays);
    // Every reading so far into the store, and no more readings.
    void Close();
    // What the store holds of `meter` from an earlier run, back in the limits: the energy totals
    // go on from where they were and the alarms that stood stand again. Before the first reading.
    void Recall(const MeterIdentity& meter);

    // The store being written, empty when there is none.
    const std::string& HistoryPath() const { return path_; }
    int RetentionDays() const { return retentionDays_; }
    const CHistorySink* Sink() const { return sink_.get(); }

  private:
    CMeterSession& session_;
    CLimitPresenter& limits_;
    MessageHandler onMessage_;
    std::unique_ptr<CHistorySink> sink_;
    std::string path_;
    int retentionDays_ = 0;
};
