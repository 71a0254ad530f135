// SPDX-License-Identifier: MIT
#pragma once
// What the Options dialog checks when OK is pressed, the same on both systems: the period field,
// then the port field, each an integer within its range. The first field that fails keeps the
// dialog open with its notice, and the focus goes to it.

#include <optional>
#include <string>
#include <string_view>

struct IntegerRange {
    int low;
    int high;
};

inline constexpr IntegerRange kPeriodRange{1, 3600};
inline constexpr IntegerRange kPortRange{1, 9};

// The integer a field's text holds: decimal digits with one optional sign, blanks (ASCII and
// Unicode white space, UTF-8) around it allowed. Nothing for any other text, or for a number
// beyond int.
std::optional<int> ParseInteger(std::string_view text);

enum class OptionsField { kPeriod, kPort };

struct OptionsNotice {
    OptionsField field;
    std::string text;
};

// The period's text, then the port's, checked against kPeriodRange and kPortRange; each that
// passes is stored in `period` or `port`. The notice of the first field that fails, or nothing
// when both pass.
std::optional<OptionsNotice> ValidateOptions(std::string_view periodText, std::string_view portText,
                                             int& period, int& port);
