// SPDX-License-Identifier: MIT
#pragma once
// The texts the window shows and the line recording writes; numbers are truncated, never rounded.

#include <cstdint>
#include <string>

#include "meter/reading.h"

// Value text for a current whose range letter is outside 'A'..'D'.
inline constexpr const char* kNoCurrentValueText = "---";

std::string FormatVoltage(std::int32_t millivolts, char separator);
std::string FormatCurrent(std::int32_t value, bool highCurrent, char currentLetter, char separator);
// The current's value text, or kNoCurrentValueText where it has no value.
std::string CurrentValueText(const MeterReading& reading, char separator);
std::string FormatRanges(char voltageLetter, char currentLetter);
std::string FormatDisplay(char mark, const std::string& valueText);
std::string BuildRecordLine(char voltageMark, const std::string& voltageText, char currentMark,
                            const std::string& currentText);
// The same line appended to `out`, for a writer that keeps one buffer for every line.
void AppendRecordLine(std::string& out, char voltageMark, const std::string& voltageText,
                      char currentMark, const std::string& currentText);

struct ReadingTexts {
    std::string ranges;
    std::string voltageDisplay;
    std::string currentDisplay;
    std::string recordLine;

    bool operator==(const ReadingTexts&) const = default;
};

ReadingTexts BuildReadingTexts(const MeterReading& reading, char separator);
