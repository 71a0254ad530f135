// SPDX-License-Identifier: MIT
#include "settings/options_validation.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// ASCII white space, whatever the C locale says.
constexpr std::string_view kAsciiBlanks = " \t\n\v\f\r";

// White space in UTF-8 beyond ASCII's: what a pasted text may carry around a number (no-break
// and other spaces, the line and paragraph separators).
constexpr std::string_view kUnicodeBlanks[] = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

// The length of the blank that `text` starts with (`atEnd` false) or ends with, or 0.
std::size_t BlankLength(std::string_view text, bool atEnd) {
    if (text.empty()) {
        return 0;
    }
    const unsigned char edge = atEnd ? text.back() : text.front();
    if (edge < 0x80) {
        return kAsciiBlanks.find(static_cast<char>(edge)) != std::string_view::npos ? 1 : 0;
    }
    const auto found = std::find_if(
        std::begin(kUnicodeBlanks), std::end(kUnicodeBlanks), [&](std::string_view blank) {
            return atEnd ? text.ends_with(blank) : text.starts_with(blank);
        });
    return found == std::end(kUnicodeBlanks) ? 0 : found->size();
}

std::string_view Trimmed(std::string_view text) {
    while (const std::size_t length = BlankLength(text, false)) {
        text.remove_prefix(length);
    }
    while (const std::size_t length = BlankLength(text, true)) {
        text.remove_suffix(length);
    }
    return text;
}

std::string RangeNotice(IntegerRange range) {
    return "Please enter an integer between " + std::to_string(range.low) + " and " +
           std::to_string(range.high) + ".";
}

}  // namespace

std::optional<int> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    // from_chars takes a minus sign but no plus sign; the plus goes only before a digit.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') {
            return std::nullopt;
        }
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

namespace {

// The notice for a field whose text is not an integer within `range`, or nothing when it is; then
// `value` takes the number.
std::optional<std::string> ValidateInteger(std::string_view text, IntegerRange range, int& value) {
    const std::optional<int> number = ParseInteger(text);
    if (!number) {
        return "Please enter an integer.";
    }
    if (*number < range.low || *number > range.high) {
        return RangeNotice(range);
    }
    value = *number;
    return std::nullopt;
}

}  // namespace

std::optional<OptionsNotice> ValidateOptions(std::string_view periodText, std::string_view portText,
                                             int& period, int& port) {
    if (auto notice = ValidateInteger(periodText, kPeriodRange, period)) {
        return OptionsNotice{OptionsField::kPeriod, std::move(*notice)};
    }
    if (auto notice = ValidateInteger(portText, kPortRange, port)) {
        return OptionsNotice{OptionsField::kPort, std::move(*notice)};
    }
    return std::nullopt;
}
