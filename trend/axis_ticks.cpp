// SPDX-License-Identifier: MIT
#include "trend/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "meter/reading_si.h"

namespace {

constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
constexpr int kFewestSteps = 4;
constexpr int kMostSteps = 8;

// The smallest round step (1, 2, 2.5 or 5 times a power of ten) of at least `rough`.
double RoundStepAtLeast(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double mantissa : kMantissas) {
        if (mantissa * power >= rough * (1 - 1e-9)) {
            return mantissa * power;
        }
    }
    return 10.0 * power;
}

double NextRoundStep(double step) {
    return RoundStepAtLeast(step * 1.0001);
}

// Enough decimals to write `step` exactly (2.5 needs one, 0.02 two).
int DecimalsOf(double step) {
    int decimals = 0;
    for (double scaled = step; decimals < 9; ++decimals, scaled *= 10) {
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) {
            break;
        }
    }
    return decimals;
}

// The values of one channel, widened a little so that no line runs along the plot's edge, in the
// unit that fits them.
struct Scaled {
    double low;
    double high;
    double factor;
    std::string unit;
};

Scaled ScaledExtent(const ValueExtent& extent, const char* unit) {
    // Nothing to show yet: a plain 0 to 1 in the unit itself.
    if (!extent.any) {
        return {0.0, 1.0, 1.0, unit};
    }
    double low = extent.low;
    double high = extent.high;
    const SiPrefix& prefix = PrefixFor(std::max(std::fabs(low), std::fabs(high)));
    // A flat trace still gets an axis that shows where it lies.
    const double margin = high > low ? (high - low) * 0.05 : std::max(std::fabs(high), 1e-3) * 0.01;
    low -= margin;
    high += margin;
    const double factor = std::pow(10.0, -prefix.exponent);
    return {low * factor, high * factor, factor, std::string(prefix.symbol) + unit};
}

// `steps` round steps from a multiple of the step that cover low to high.
struct Steps {
    double first;
    double step;
};

Steps CoverIn(double low, double high, int steps) {
    double step = RoundStepAtLeast((high - low) / steps);
    for (;;) {
        const double first = std::floor(low / step + 1e-9) * step;
        if (first + steps * step >= high - 1e-9 * step) {
            return {first, step};
        }
        step = NextRoundStep(step);
    }
}

AxisScale MakeScale(const std::string& title, double first, double step, int steps, double factor,
                    char separator) {
    AxisScale scale;
    scale.title = title;
    scale.low = first / factor;
    scale.high = (first + steps * step) / factor;
    const int decimals = DecimalsOf(step);
    for (int i = 0; i <= steps; ++i) {
        const double value = first + i * step;
        scale.ticks.push_back({value / factor, FormatTick(value, decimals, separator)});
    }
    return scale;
}

}  // namespace

std::string FormatTick(double value, int decimals, char separator) {
    // Below half the last decimal is zero, and zero has no sign.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) {
        value = 0.0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string label(text);
    std::replace(label.begin(), label.end(), '.', separator);
    return label;
}

ValueAxisPair PairedValueAxes(const ValueExtent& voltage, const ValueExtent& current,
                              char separator) {
    const Scaled v = ScaledExtent(voltage, "V");
    const Scaled c = ScaledExtent(current, "A");
    // The number of steps that wastes the least of the plot on either axis.
    int best = kFewestSteps;
    double bestWaste = INFINITY;
    for (int steps = kFewestSteps; steps <= kMostSteps; ++steps) {
        const double waste =
            std::max(steps * CoverIn(v.low, v.high, steps).step / (v.high - v.low),
                     steps * CoverIn(c.low, c.high, steps).step / (c.high - c.low));
        if (waste < bestWaste - 1e-9) {
            best = steps;
            bestWaste = waste;
        }
    }
    const Steps vs = CoverIn(v.low, v.high, best);
    const Steps cs = CoverIn(c.low, c.high, best);
    return {MakeScale("voltage (" + v.unit + ")", vs.first, vs.step, best, v.factor, separator),
            MakeScale("current (" + c.unit + ")", cs.first, cs.step, best, c.factor, separator),
            best};
}

AxisScale ValueAxisOfSteps(const ValueExtent& extent, const char* name,
                           std::initializer_list<const char*> units, int steps, char separator) {
    const Scaled scaled = ScaledExtent(extent, "");  // its unit: the prefix alone
    std::string title = std::string(name) + " (";
    for (const char* unit : units) {
        title += (title.back() == '(' ? "" : ", ") + scaled.unit + unit;
    }
    const Steps cover = CoverIn(scaled.low, scaled.high, steps);
    return MakeScale(title + ")", cover.first, cover.step, steps, scaled.factor, separator);
}

bool StillFits(const AxisScale& scale, const ValueExtent& extent) {
    if (!extent.any) {
        return true;
    }
    const double span = scale.high - scale.low;
    return extent.low >= scale.low && extent.high <= scale.high &&
           extent.high - extent.low >= 0.3 * span;
}

AxisScale RelativeTimeAxis(double begin, double end, const std::string& unit, char separator) {
    const double step = RoundStepAtLeast((end - begin) / kMostSteps);
    const double first = std::ceil(begin / step - 1e-9) * step;
    AxisScale scale;
    scale.title = "time (" + unit + ")";
    scale.low = begin;
    scale.high = end;
    const int decimals = DecimalsOf(step);
    for (int i = 0; first + i * step <= end + 1e-9 * step; ++i) {
        const double value = first + i * step;
        scale.ticks.push_back({value, FormatTick(value, decimals, separator)});
    }
    return scale;
}
