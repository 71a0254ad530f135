// SPDX-License-Identifier: MIT
#pragma once
// Where the ticks of the trend chart's axes go and what they say: round steps, the same number of
// decimals on every tick of an axis, the user's decimal separator, and for the values a unit with
// the prefix that fits them (mV or V, mA or A).

#include <initializer_list>
#include <string>
#include <vector>

struct AxisTick {
    double value;  // in the axis' own units (volts, amperes, the time axis' unit)
    std::string label;

    bool operator==(const AxisTick&) const = default;
};

struct AxisScale {
    double low = 0;
    double high = 1;
    std::string title;  // "voltage (mV)"
    std::vector<AxisTick> ticks;

    bool operator==(const AxisScale&) const = default;
};

// The smallest and largest value a channel shows; `any` false when it shows none.
struct ValueExtent {
    bool any = false;
    double low = 0;
    double high = 0;
};

struct ValueAxisPair {
    AxisScale voltage;
    AxisScale current;
    int steps = 0;  // of each
};

// Both value axes with the same number of steps, so that each tick of one lies on a tick of the
// other and one set of grid lines serves both. Values in volts and amperes.
ValueAxisPair PairedValueAxes(const ValueExtent& voltage, const ValueExtent& current,
                              char separator);

// An axis of `steps` steps, so that its ticks lie on those of a pair made with as many, for
// `extent` in the prefix that fits it, titled "`name` (mW)" or, with two units, "`name` (mW, mVA)".
AxisScale ValueAxisOfSteps(const ValueExtent& extent, const char* name,
                           std::initializer_list<const char*> units, int steps, char separator);

// True while `scale` still holds `extent` and the values fill enough of it to be read, so that
// the axes (costly to lay out) need not change with every reading.
bool StillFits(const AxisScale& scale, const ValueExtent& extent);

// A time axis from `begin` to `end` in its own unit ("s", "min", "h"), ticks at round steps.
AxisScale RelativeTimeAxis(double begin, double end, const std::string& unit, char separator);

// `value` with `decimals` decimals and `separator` for the decimal point, never "-0".
std::string FormatTick(double value, int decimals, char separator);
