// SPDX-License-Identifier: MIT
#include "trend/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the scales built from value ranges and a decimal separator: voltage and current axes that
// share one grid, relative time axes, tick labels, and the decision whether a scale can stay for
// new values. Label checks go through this helper, which counts the characters after the
// separator: "1,92" gives 2, and a label without a separator gives 0.
std::size_t Decimals(const std::string& label, char separator) {
    const auto at = label.find(separator);
    return at == std::string::npos ? 0 : label.size() - at - 1;
}

TEST(AxisTicks, ValueAxesShareTheirGridInAUnitThatFitsTheValues) {
    // Extents are in volts and amperes, and the title's unit follows their size: up to 0.999 V
    // reads in mV, 2.58 to 2.74 V in V. An empty extent falls back to V or A. The 12.0 to 12.0
    // case has no width, yet its scale needs some, since the share below divides by high minus
    // low.
    const struct {
        const char* name;
        ValueExtent voltage;
        ValueExtent current;
        char separator;
        const char* voltageTitle;
        const char* currentTitle;
    } cases[] = {
        {"millivolts and milliamperes",
         {true, 0.1, 0.999},
         {true, 0.00194, 0.00206},
         ',',
         "voltage (mV)",
         "current (mA)"},
        {"volts and milliamperes",
         {true, 2.58, 2.74},
         {true, 0.00194, 0.00206},
         ',',
         "voltage (V)",
         "current (mA)"},
        {"volts and amperes",
         {true, 12.0, 12.0},
         {true, 0.5, 1.9},
         '.',
         "voltage (V)",
         "current (A)"},
        {"no current", {true, -5.0, 126.25}, {}, '.', "voltage (V)", "current (A)"},
        {"nothing yet", {}, {}, ',', "voltage (V)", "current (A)"},
    };
    for (const auto& c : cases) {
        const ValueAxisPair pair = PairedValueAxes(c.voltage, c.current, c.separator);
        EXPECT_EQ(pair.voltage.title, c.voltageTitle) << c.name;
        EXPECT_EQ(pair.current.title, c.currentTitle) << c.name;
        // One grid for both: as many ticks, at the same fraction of the height.
        ASSERT_EQ(pair.voltage.ticks.size(), pair.current.ticks.size()) << c.name;
        ASSERT_GE(pair.voltage.ticks.size(), 5u) << c.name;
        for (const auto& [scale, extent] :
             {std::pair{pair.voltage, c.voltage}, std::pair{pair.current, c.current}}) {
            // An extent without values has no bounds for the scale to enclose.
            if (extent.any) {
                EXPECT_LE(scale.low, extent.low) << c.name;
                EXPECT_GE(scale.high, extent.high) << c.name;
            }
            EXPECT_DOUBLE_EQ(scale.ticks.front().value, scale.low) << c.name;
            EXPECT_DOUBLE_EQ(scale.ticks.back().value, scale.high) << c.name;
            const std::size_t decimals = Decimals(scale.ticks.front().label, c.separator);
            for (const AxisTick& tick : scale.ticks) {
                EXPECT_EQ(Decimals(tick.label, c.separator), decimals) << c.name << tick.label;
                EXPECT_EQ(tick.label.find(c.separator == ',' ? '.' : ','), std::string::npos)
                    << c.name << tick.label;
            }
        }
        // The size check above keeps index i valid for both axes.
        for (std::size_t i = 1; i < pair.voltage.ticks.size(); ++i) {
            const auto share = [&](const AxisScale& s) {
                return (s.ticks[i].value - s.low) / (s.high - s.low);
            };
            EXPECT_NEAR(share(pair.voltage), share(pair.current), 1e-9) << c.name;
        }
    }
}

TEST(AxisTicks, RoundStepsAndLabels) {
    const ValueAxisPair pair = PairedValueAxes({true, 2.58, 2.74}, {true, 0.00194, 0.00206}, ',');
    std::vector<std::string> voltage;
    for (const AxisTick& tick : pair.voltage.ticks) {
        voltage.push_back(tick.label);
    }
    EXPECT_EQ(voltage, (std::vector<std::string>{"2,550", "2,575", "2,600", "2,625", "2,650",
                                                 "2,675", "2,700", "2,725", "2,750"}));
    // Labels are in the title's unit while tick values stay in amperes: "1,92" mA is 0.00192.
    EXPECT_EQ(pair.current.ticks.front().label, "1,92");
    EXPECT_NEAR(pair.current.ticks.front().value, 0.00192, 1e-12);

    std::vector<std::string> seconds;
    for (const AxisTick& tick : RelativeTimeAxis(-60.0, 0.0, "s", ',').ticks) {
        seconds.push_back(tick.label);
    }
    EXPECT_EQ(seconds, (std::vector<std::string>{"-60", "-50", "-40", "-30", "-20", "-10", "0"}));
    EXPECT_EQ(RelativeTimeAxis(-10.0, 0.0, "min", ',').ticks.front().label, "-10");
    EXPECT_EQ(RelativeTimeAxis(0.0, 1.5, "h", ',').ticks[1].label, "0,2");
    EXPECT_EQ(RelativeTimeAxis(-60.0, 0.0, "s", ',').title, "time (s)");

    // A negative value that rounds to zero loses its sign, so no "-0,000" appears.
    EXPECT_EQ(FormatTick(-0.0004, 3, ','), "0,000");
    EXPECT_EQ(FormatTick(2.5, 1, '.'), "2.5");
}

TEST(AxisTicks, AxesStayWhileTheValuesFillThem) {
    const AxisScale scale = PairedValueAxes({true, 2.0, 3.0}, {}, '.').voltage;
    EXPECT_TRUE(StillFits(scale, {true, 2.1, 2.9}));
    EXPECT_FALSE(StillFits(scale, {true, 2.1, 3.9}));   // out of it
    // The values span 0.01 of a scale at least 1 wide, so they lie inside it but fill 1% at most.
    EXPECT_FALSE(StillFits(scale, {true, 2.5, 2.51}));  // a sliver of it
    // Without values there is no reason to replace the scale.
    EXPECT_TRUE(StillFits(scale, {}));
}

}  // namespace
