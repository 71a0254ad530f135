// SPDX-License-Identifier: MIT
#pragma once
// What the meter session hands its sinks, recorded for a test.

#include <string>
#include <vector>

#include "sinks/reading_sink.h"

struct ReadingLog : IReadingSink {
    void OnReading(const StampedReading& reading) override {
        readings.push_back(reading.reading);
        stamps.push_back(reading.stamp);
        texts.push_back(reading.texts);
        meters.push_back(reading.meter != nullptr ? reading.meter->name : std::string());
    }
    void OnStateChange(const StateChange& change) override { changes.push_back(change); }
    void OnStatusTick(const Stamp& stamp) override { ticks.push_back(stamp); }

    std::vector<MeterReading> readings;
    std::vector<Stamp> stamps;
    std::vector<ReadingTexts> texts;
    std::vector<std::string> meters;
    std::vector<StateChange> changes;
    std::vector<Stamp> ticks;
};
