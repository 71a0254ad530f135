#include "meter/reading_text.h"

#include <cstdio>
#include <cstdlib>

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Value text for a non-negative current; magnitudes up to 2^31 fit.
std::string FormatCurrentMagnitude(std::int64_t i, bool highCurrent, char letter, char sep) {
    const bool fineRange = letter == 'A' || letter == 'B';
    if (highCurrent) {
        if (fineRange) {
            return Format("%lld%c%lld mA", i / 10, sep, i % 10);
        }
        const std::int64_t t = i / 10;
        return Format("%lld%c%lld%lld A", t / 100, sep, (t % 100) / 10, t % 10);
    }
    if (fineRange) {
        return Format("%lld%c%lld%lld mA", i / 100, sep, (i % 100) / 10, i % 10);
    }
    if (letter == 'C') {
        return Format("%lld%c%lld mA", i / 10, sep, i % 10);
    }
    return Format("%lld mA", i / 10);
}

}  // namespace

std::string FormatVoltage(std::int32_t v, char sep) {
    if (v < 1000) {
        return Format("%d mV", v);
    }
    if (v < 10000) {
        const int t = v / 10;
        return Format("%d%c%d%d V", t / 100, sep, (t % 100) / 10, t % 10);
    }
    if (v < 100000) {
        const int h = v / 100;
        return Format("%d%c%d V", h / 10, sep, h % 10);
    }
    return Format("%d V", v / 1000);
}

std::string FormatCurrent(std::int32_t value, bool highCurrent, char letter, char sep) {
    if (letter < 'A' || letter > 'D') {
        return kNoCurrentValueText;
    }
    // Digit-by-digit remainders of a negative number would each carry a minus sign.
    if (value < 0) {
        return "-" + FormatCurrentMagnitude(-static_cast<std::int64_t>(value), highCurrent, letter,
                                            sep);
    }
    return FormatCurrentMagnitude(value, highCurrent, letter, sep);
}

std::string FormatRanges(char voltageLetter, char currentLetter) {
    return Format("%c %c", voltageLetter, currentLetter);
}

std::string FormatDisplay(char mark, const std::string& valueText) {
    std::string text;
    text.reserve(valueText.size() + 1);
    text += mark;
    text += valueText;
    return text;
}

std::string BuildRecordLine(char voltageMark, const std::string& voltageText, char currentMark,
                            const std::string& currentText) {
    std::string line;
    line.reserve(voltageText.size() + currentText.size() + 8);
    line += voltageMark;
    line += ' ';
    line += voltageText;
    line += " \t ";
    line += currentMark;
    line += ' ';
    line += currentText;
    line += '\n';
    return line;
}

ReadingTexts BuildReadingTexts(const MeterReading& reading, char separator) {
    const std::string voltageText = FormatVoltage(reading.voltage, separator);
    const std::string currentText =
        reading.currentKnown ? FormatCurrent(reading.current, reading.highCurrent,
                                             reading.currentLetter, separator)
                             : std::string(kNoCurrentValueText);
    return {FormatRanges(reading.voltageLetter, reading.currentLetter),
            FormatDisplay(reading.voltageMark, voltageText),
            FormatDisplay(reading.currentMark, currentText),
            BuildRecordLine(reading.voltageMark, voltageText, reading.currentMark, currentText)};
}
