// SPDX-License-Identifier: MIT
#pragma once
// What the trend chart is laid out and painted through: a few plain shapes and colours, and a
// painter that draws them on whatever the system offers (QPainter first; a GDI one can follow on
// the same layout code).

#include <cstdint>
#include <span>
#include <string>

struct ChartColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    bool operator==(const ChartColor&) const = default;
};

struct TraceColors {
    ChartColor voltage;
    ChartColor current;
    ChartColor power;
    // A second meter's, drawn dashed.
    ChartColor comparedVoltage;
    ChartColor comparedCurrent;

    bool operator==(const TraceColors&) const = default;
};

// The colours of the window or file the chart is painted into.
struct ChartColors {
    ChartColor background;
    ChartColor text;
    ChartColor grid;
    TraceColors lines;

    bool operator==(const ChartColors&) const = default;
};

// The colours the lines start from: blue and red-orange, apart in hue for any kind of sight; each
// window darkens or lightens them until they stand out against its background.
inline constexpr ChartColor kVoltageHue{0x1f, 0x5f, 0xbf};
inline constexpr ChartColor kCurrentHue{0xc8, 0x3c, 0x1e};
// Green, apart from both in hue and lightness.
inline constexpr ChartColor kPowerHue{0x2e, 0x8b, 0x3e};
// A second meter's: violet and amber, apart from the first meter's and the power's in hue.
inline constexpr ChartColor kComparedVoltageHue{0x86, 0x3c, 0xc8};
inline constexpr ChartColor kComparedCurrentHue{0xb0, 0x78, 0x00};

// Where an alarm stood: a light red over any background.
inline constexpr ChartColor kAlarmShade{0xe0, 0x30, 0x30, 48};

// Black on white with a light grey grid, for a chart that stands in no window: the hues stand out
// on it as they are.
inline constexpr ChartColors kPaperColors{
    {255, 255, 255},
    {0, 0, 0},
    {204, 204, 204},
    {kVoltageHue, kCurrentHue, kPowerHue, kComparedVoltageHue, kComparedCurrentHue}};

struct ChartPoint {
    double x = 0;
    double y = 0;
};

struct ChartSize {
    double width = 0;
    double height = 0;
};

// y grows downwards, as on a screen.
struct ChartRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
    ChartPoint Centre() const { return {left + width / 2, top + height / 2}; }
};

// The chart's three kinds of text; each painter picks its fonts for them.
enum class ChartFont { kLabel, kAxisTitle, kTitle };

class IChartMeasure {
  public:
    virtual ~IChartMeasure() = default;
    virtual ChartSize MeasureText(const std::string& text, ChartFont font) const = 0;
    // The height of a line of text in `font`.
    virtual double LineHeight(ChartFont font) const = 0;
};

class IChartPainter : public IChartMeasure {
  public:
    virtual void Fill(const ChartRect& rect, const ChartColor& color) = 0;
    // A thin line through `points`; a single point is drawn as a dot.
    virtual void Polyline(std::span<const ChartPoint> points, const ChartColor& color) = 0;
    // Bars filled with `color` (translucent as its alpha says), not outlined.
    virtual void Band(std::span<const ChartRect> bars, const ChartColor& color) = 0;
    // `text` with its centre at `centre`, turned clockwise by `degrees`.
    virtual void Text(const std::string& text, ChartFont font, const ChartPoint& centre,
                      double degrees, const ChartColor& color) = 0;
    // Everything painted until Unclip() stays inside `rect`.
    virtual void Clip(const ChartRect& rect) = 0;
    virtual void Unclip() = 0;
};
