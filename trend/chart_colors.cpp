// SPDX-License-Identifier: MIT
#include "trend/chart_colors.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

#include "trend/qt_chart_painter.h"

namespace {

// Text contrast (WCAG AA), so that a thin line stands out as well as text does.
constexpr double kLineContrast = 4.5;
// How far the grid lies from the background towards the text.
constexpr double kGridShare = 0.2;

double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// `hue` lightened on a dark background or darkened on a light one until it stands out.
QColor Contrasting(QColor hue, const QColor& background) {
    const bool dark = ContrastRatio(background, Qt::white) > ContrastRatio(background, Qt::black);
    for (int i = 0; i < 32 && ContrastRatio(hue, background) < kLineContrast; ++i) {
        hue = dark ? hue.lighter(112) : hue.darker(112);
    }
    return hue;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ChartColors ChartColorsFor(const QPalette& palette) {
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    return {FromQColor(background),
            FromQColor(text),
            FromQColor(Mix(background, text, kGridShare)),
            {FromQColor(Contrasting(ToQColor(kVoltageHue), background)),
             FromQColor(Contrasting(ToQColor(kCurrentHue), background)),
             FromQColor(Contrasting(ToQColor(kPowerHue), background)),
             FromQColor(Contrasting(ToQColor(kComparedVoltageHue), background)),
             FromQColor(Contrasting(ToQColor(kComparedCurrentHue), background))}};
}
