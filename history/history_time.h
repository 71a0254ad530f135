// SPDX-License-Identifier: MIT
#pragma once
// The times people give and read for a range of the history: ISO-8601 in UTC or local time, or
// a span back from now.

#include <cstdint>
#include <optional>
#include <string>

// "2027-01-02T15:19:00Z", "2027-01-02T15:19:00.250+01:00", "2027-01-02 15:19" (local time
// without a zone), "2027-01-02" (local midnight), "now", or a span back from `nowMs`: "-90s",
// "-30m", "-2h", "-7d". Milliseconds since the epoch, or none for any other text.
std::optional<std::int64_t> ParseHistoryTime(const std::string& text, std::int64_t nowMs);

// "2027-01-02T15:19:00.250Z".
void AppendUtcIso(std::string& out, std::int64_t utcMs);
// "2027-01-02 16:19:00.250" in the local time zone.
void AppendLocalTime(std::string& out, std::int64_t utcMs);
