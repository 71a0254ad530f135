// SPDX-License-Identifier: MIT
#include "meter/reading_text.h"

namespace {

// Builds one short text without printf's parsing cost; the result is a single allocation at most.
class CTextBuilder {
  public:
    CTextBuilder& Int(std::int64_t v) {
        char digits[20];
        int n = 0;
        const bool negative = v < 0;
        // Work on the negative side so the smallest value needs no special case.
        std::int64_t rest = negative ? v : -v;
        do {
            digits[n++] = static_cast<char>('0' - rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (negative) {
            Char('-');
        }
        while (n > 0) {
            Char(digits[--n]);
        }
        return *this;
    }
    CTextBuilder& Char(char c) {
        if (size_ < sizeof text_) {
            text_[size_++] = c;
        }
        return *this;
    }
    CTextBuilder& Str(const char* s) {
        while (*s != '\0') {
            Char(*s++);
        }
        return *this;
    }
    std::string Take() const { return std::string(text_, size_); }

  private:
    char text_[48];
    std::size_t size_ = 0;
};

// Appends the value text of a non-negative current; magnitudes up to 2^31 fit.
void AppendCurrentMagnitude(CTextBuilder& t, std::int64_t i, bool highCurrent, char letter,
                            char sep) {
    const bool fineRange = letter == 'A' || letter == 'B';
    if (highCurrent) {
        if (fineRange) {
            t.Int(i / 10).Char(sep).Int(i % 10).Str(" mA");
            return;
        }
        const std::int64_t tens = i / 10;
        t.Int(tens / 100).Char(sep).Int((tens % 100) / 10).Int(tens % 10).Str(" A");
        return;
    }
    if (fineRange) {
        t.Int(i / 100).Char(sep).Int((i % 100) / 10).Int(i % 10).Str(" mA");
    } else if (letter == 'C') {
        t.Int(i / 10).Char(sep).Int(i % 10).Str(" mA");
    } else {
        t.Int(i / 10).Str(" mA");
    }
}

}  // namespace

std::string FormatVoltage(std::int32_t v, char sep) {
    CTextBuilder t;
    if (v < 1000) {
        return t.Int(v).Str(" mV").Take();
    }
    if (v < 10000) {
        const int tens = v / 10;
        return t.Int(tens / 100).Char(sep).Int((tens % 100) / 10).Int(tens % 10).Str(" V").Take();
    }
    if (v < 100000) {
        const int hundreds = v / 100;
        return t.Int(hundreds / 10).Char(sep).Int(hundreds % 10).Str(" V").Take();
    }
    return t.Int(v / 1000).Str(" V").Take();
}

std::string FormatCurrent(std::int32_t value, bool highCurrent, char letter, char sep) {
    if (letter < 'A' || letter > 'D') {
        return kNoCurrentValueText;
    }
    // Digit-by-digit remainders of a negative number would each carry a minus sign.
    CTextBuilder t;
    std::int64_t magnitude = value;
    if (value < 0) {
        t.Char('-');
        magnitude = -magnitude;
    }
    AppendCurrentMagnitude(t, magnitude, highCurrent, letter, sep);
    return t.Take();
}

std::string FormatRanges(char voltageLetter, char currentLetter) {
    return CTextBuilder().Char(voltageLetter).Char(' ').Char(currentLetter).Take();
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
        reading.currentKnown
            ? FormatCurrent(reading.current, reading.highCurrent, reading.currentLetter, separator)
            : std::string(kNoCurrentValueText);
    return {FormatRanges(reading.voltageLetter, reading.currentLetter),
            FormatDisplay(reading.voltageMark, voltageText),
            FormatDisplay(reading.currentMark, currentText),
            BuildRecordLine(reading.voltageMark, voltageText, reading.currentMark, currentText)};
}
