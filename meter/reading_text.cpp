// SPDX-License-Identifier: MIT
#include "meter/reading_text.h"

#include "meter/value_format.h"

// Builds the texts of a reading, from single values up to the set that BuildReadingTexts returns.
// The format tables choose decimals and unit, FormatFixed writes the number, and the mark is put
// in front afterwards. The separator is passed down from the caller to every number.
std::string FormatVoltage(std::int32_t millivolts, char separator) {
    return FormatFixed(millivolts, VoltageTextFormat(millivolts), separator);
}

std::string FormatCurrent(std::int32_t value, bool highCurrent, char currentLetter,
                          char separator) {
    const ValueFormat* format = CurrentTextFormat(highCurrent, currentLetter);
    return format == nullptr ? std::string(kNoCurrentValueText)
                             : FormatFixed(value, *format, separator);
}

// Dashes can come from either side: here when the current is not known, or from FormatCurrent when
// the letter has no row.
std::string CurrentValueText(const MeterReading& reading, char separator) {
    return reading.currentKnown ? FormatCurrent(reading.current, reading.highCurrent,
                                                reading.currentLetter, separator)
                                : std::string(kNoCurrentValueText);
}

std::string FormatRanges(char voltageLetter, char currentLetter) {
    // The braces make a string of exactly these three characters.
    return {voltageLetter, ' ', currentLetter};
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
    // The 8 counts two marks, a space after each, the three characters around the tab, and the
    // newline.
    line.reserve(voltageText.size() + currentText.size() + 8);
    AppendRecordLine(line, voltageMark, voltageText, currentMark, currentText);
    return line;
}

void AppendRecordLine(std::string& out, char voltageMark, const std::string& voltageText,
                      char currentMark, const std::string& currentText) {
    out += voltageMark;
    out += ' ';
    out += voltageText;
    out += " \t ";
    out += currentMark;
    out += ' ';
    out += currentText;
    out += '\n';
}

ReadingTexts BuildReadingTexts(const MeterReading& reading, char separator) {
    // Each value text is made once and used for both the display and the record line, so the two
    // show the same number.
    const std::string voltageText = FormatVoltage(reading.voltage, separator);
    const std::string currentText = CurrentValueText(reading, separator);
    return {FormatRanges(reading.voltageLetter, reading.currentLetter),
            FormatDisplay(reading.voltageMark, voltageText),
            FormatDisplay(reading.currentMark, currentText),
            BuildRecordLine(reading.voltageMark, voltageText, reading.currentMark, currentText)};
}
