// SPDX-License-Identifier: MIT
#pragma once
// What goes into the history store and what comes out of it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "energy/energy_integrator.h"
#include "meter/reading.h"
#include "sinks/reading_sink.h"

// A reading as the session stamped it: the wall time is its stamp, the monotonic time orders it
// and measures the spans between readings.
struct HistoryRecord {
    std::int64_t wallMs = 0;
    std::int64_t monotonicMs = 0;
    MeterReading reading;
    bool calibrated = false;
};

struct HistoryEvent {
    std::int64_t wallMs = 0;
    std::int64_t monotonicMs = 0;
    SessionEvent event = SessionEvent::kMeterQuiet;
    std::string detail;  // the port's reason, or the record file's name
};

// An alarm's rise, clear or acknowledgement.
struct HistoryAlarm {
    std::int64_t wallMs = 0;
    std::int64_t monotonicMs = 0;
    std::string kind;     // "rise", "clear", "acknowledge"
    std::string channel;  // "voltage", "current", "power"
    std::string side;     // "low", "high"
    double limit = 0;
    double value = 0;  // the reading's; the limit for an acknowledgement
    std::string unit;  // of both: "V", "A", "W", "VA"
};

// What one meter delivered since the last write, in the order it happened.
struct HistoryBatch {
    MeterIdentity meter;
    std::vector<HistoryRecord> readings;
    std::vector<HistoryEvent> events;
    std::vector<HistoryAlarm> alarms = {};
    // The meter's totals as they stand at the end of the batch; none: unchanged.
    std::optional<EnergyTotals> energy = {};
    std::int64_t energyWallMs = 0;
};

struct StoredMeter {
    int id = 0;
    std::string name;
    std::string device;
};

struct StoredReading {
    std::int64_t timeMs = 0;  // the store's timeline: its order, and its spans
    std::int64_t utcMs = 0;   // the wall clock's stamp
    int meter = 0;
    MeterReading reading;
    bool calibrated = false;
};

struct StoredEvent {
    std::int64_t timeMs = 0;
    std::int64_t utcMs = 0;
    int meter = 0;
    std::string kind;  // KindName's text
    std::string detail;
};

struct StoredAlarm {
    std::int64_t timeMs = 0;  // on the timeline
    std::int64_t utcMs = 0;
    int meter = 0;
    HistoryAlarm alarm;  // its wallMs is utcMs; its monotonicMs 0
};

// A summary of one channel in one bucket: voltage in mV, current in 10 uA.
struct ChannelSummary {
    std::int64_t count = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::int64_t sum = 0;

    void Add(std::int64_t value);
    void Merge(const ChannelSummary& other);
};

// A summary of one kind of power in one bucket, in watts or volt-amperes.
struct PowerSummary {
    std::int64_t count = 0;
    double min = 0;
    double max = 0;
    double sum = 0;

    void Add(double value);
    void Merge(const PowerSummary& other);
};

struct TierRow {
    std::int64_t startMs = 0;  // on the timeline, a multiple of the span
    std::int64_t spanMs = 0;
    int meter = 0;
    ChannelSummary voltage;
    ChannelSummary current;
    PowerSummary watts;
    PowerSummary voltAmperes;

    // The reading's voltage, current and power, as the summaries count them.
    void Add(const MeterReading& reading);
};

constexpr std::int64_t kMinuteTier = 60'000;
constexpr std::int64_t kHourTier = 3'600'000;
inline constexpr std::int64_t kTierSpans[] = {kMinuteTier, kHourTier};

// The event's name in the store: "meter_sending", "meter_quiet", "port_ready",
// "port_not_ready", "recording_started", "recording_stopped".
const char* EventKindName(SessionEvent event);
