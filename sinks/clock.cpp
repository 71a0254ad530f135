// SPDX-License-Identifier: MIT
#include "sinks/clock.h"

IClock& SystemClock() {
    static CSystemClock clock;
    return clock;
}
