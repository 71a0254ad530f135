// SPDX-License-Identifier: MIT
#pragma once
// What `<base>/<meter>/state` carries: one JSON object, its keys named as the CSV columns. Sent
// for every reading on request, or once a second by default with the mean of the readings in it
// and their smallest and largest values.

#include <chrono>
#include <optional>
#include <string>

#include "energy/energy_integrator.h"
#include "energy/reading_channels.h"
#include "meter/reading.h"

struct StateFields {
    std::chrono::system_clock::time_point wall;
    MeterReading reading;
    bool calibrated = false;
};

// One reading, its values exactly as the meter gave them.
std::string ReadingStateJson(const StateFields& fields, const std::optional<EnergyTotals>& energy,
                             bool late);

// The readings of one interval, summed up as they come.
class CStateWindow {
  public:
    void Add(const StateFields& fields);
    bool Empty() const { return count_ == 0; }
    // The mean, smallest and largest of each channel, stamped with the last reading's time, and
    // the marks, ranges and input of the last reading. Empties the window.
    std::string TakeJson(const std::optional<EnergyTotals>& energy, bool late);

  private:
    struct Spread {
        long long count = 0;
        double sum = 0;
        double min = 0;
        double max = 0;
        void Add(double value);
    };

    long long count_ = 0;
    StateFields last_;
    Spread volts_;
    Spread amperes_;
    Spread watts_;
    Spread voltAmperes_;
};
