// SPDX-License-Identifier: MIT
#pragma once
// The service's one loop: the poll and status cycles of every meter on their own periods, the
// signals read as events between them (no handler runs inside the cycles), and Enter on a
// terminal. It sleeps in poll() until the next cycle is due or something arrives.

#include <functional>

#include "logger/logger_service.h"

struct LoopHooks {
    std::function<void()> reload;  // SIGHUP
    std::function<void()> status;  // SIGUSR1, or Enter on a terminal
};

// Blocks SIGINT, SIGTERM, SIGHUP and SIGUSR1 for the process, so that they wait for the loop;
// call before any thread starts, as threads inherit the mask. False when it cannot be done.
bool TakeOverSignals();
// Until SIGINT or SIGTERM; then one last poll of every meter. Returns 0, or 1 when the signals
// cannot be read.
int RunLoggerLoop(CLoggerService& service, const LoopHooks& hooks);
