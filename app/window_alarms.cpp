// SPDX-License-Identifier: MIT
#include "app/window_alarms.h"

CWindowAlarms::CWindowAlarms(CLimitPresenter& limits, const CMeterSession& session,
                             const std::string& storePath)
    : limits_(limits),
      live_([&limits]() -> CLimitWatch& { return limits.Watch(); }, session.Clock()),
      stored_(
          live_, session.Clock(), [&session] { return session.Meter(); },
          WallMs(session.Clock().Now())) {
    limits_.AddListener(live_);
    stored_.UseStore(storePath);
}

CWindowAlarms::~CWindowAlarms() {
    limits_.RemoveListener(live_);
}
