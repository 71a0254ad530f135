// SPDX-License-Identifier: MIT
#pragma once
// The limits and alarms the trend window draws and acknowledges: the limits presenter's, heard
// since the trend window first opened, and before that what the history store holds of the
// window's meter, so that a browsed day shows the alarms it had.

#include <string>

#include "presenter/limit_presenter.h"
#include "session/meter_session.h"
#include "trend/trend_alarms.h"
#include "trend/trend_alarms_store.h"

class CWindowAlarms {
  public:
    // `limits` and `session` outlive this; `storePath` is the store written now, empty for none.
    CWindowAlarms(CLimitPresenter& limits, const CMeterSession& session,
                  const std::string& storePath);
    ~CWindowAlarms();
    CWindowAlarms(const CWindowAlarms&) = delete;
    CWindowAlarms& operator=(const CWindowAlarms&) = delete;

    ITrendAlarms& Alarms() { return stored_; }
    // The store the window writes from now on.
    void UseStore(const std::string& path) { stored_.UseStore(path); }
    // The presenter watches new limits, none of them standing.
    void LimitsReplaced() { live_.LimitsReplaced(); }

  private:
    CLimitPresenter& limits_;
    CWatchedAlarms live_;
    CStoredAlarms stored_;
};
