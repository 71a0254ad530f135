// SPDX-License-Identifier: MIT
#pragma once
// The window's kept hour begun with what its store holds of the window's own meter from the last
// hour, so that the live view shows an earlier run's readings as soon as it opens, as the long
// spans do from the store.

#include <cstddef>
#include <string>

#include "sinks/clock.h"
#include "sinks/reading_sink.h"

class CTrendHistory;

// Adds the readings of `meter` in the store at `storePath` from the hour before `now` to an empty
// `history`, oldest first, each at its wall time and as far before `now` on the monotonic clock
// as it is before the later of `now` and the last reading on the store's timeline. Returns how
// many were read; none where the history is not empty or the store cannot be read.
std::size_t SeedTrendHistory(CTrendHistory& history, const std::string& storePath,
                             const MeterIdentity& meter, const Stamp& now);
