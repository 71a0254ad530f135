// SPDX-License-Identifier: MIT
#pragma once
// What the meter session hands on: every reading, stamped once, and every change of state. A
// consumer of readings (the record file, the trend history, the history store, energy, alarms,
// the broker, the headless logger's output) is one IReadingSink registered at start-up. All calls
// come on the session's thread, in the order things happened; a sink that needs longer than a
// few milliseconds hands the work to a thread of its own.

#include <string>

#include "meter/frame.h"
#include "meter/reading.h"
#include "meter/reading_text.h"
#include "port/port_state.h"
#include "sinks/clock.h"

// Which meter a reading came from: a name for people and the device its port opens.
struct MeterIdentity {
    std::string name;
    std::string device;
};

struct StampedReading {
    Stamp stamp;                           // when its frame was completed
    const MeterIdentity* meter = nullptr;  // valid during the call; copy what you keep
    const Frame* frame = nullptr;          // the raw frame, valid during the call
    MeterReading reading;                  // computed once, calibrated when `calibrated`
    bool calibrated = false;
    ReadingTexts texts;  // in the user's decimal separator
};

enum class SessionEvent {
    kMeterSending,      // a status tick with a frame after one without (or the first)
    kMeterQuiet,        // a status tick without a frame after one with (or the first)
    kPortReady,         // the port became ready
    kPortNotReady,      // the port is not ready, or no longer; `reason` says why
    kRecordingStarted,  // the record file was created; `detail` is its name
    kRecordingStopped,
};

struct StateChange {
    Stamp stamp;
    const MeterIdentity* meter = nullptr;  // valid during the call
    SessionEvent event = SessionEvent::kMeterQuiet;
    PortState portState = PortState::kNotOpen;
    std::string reason;  // why the port is not ready
    std::string detail;  // the record file's name
};

class IReadingSink {
  public:
    virtual ~IReadingSink() = default;
    virtual void OnReading(const StampedReading& reading) = 0;
    virtual void OnStateChange(const StateChange& /*change*/) {}
    // The end of every status tick, after its changes: a sink that batches writes commits here.
    virtual void OnStatusTick(const Stamp& /*stamp*/) {}
};
