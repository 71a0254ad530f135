// SPDX-License-Identifier: MIT
#include "files/write_signals.h"

#include <csignal>
#include <initializer_list>

// Sets both signals to ignored process-wide, replacing whatever handlers were set before.
void IgnoreWriteSignals() {
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        std::signal(signal, SIG_IGN);
    }
}
