// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM and SIGINT end the program as its Exit button does: every event loop returns, the
// window shuts down, and every reading so far reaches the history store.

#include <QCoreApplication>

// Once, before the window's loop starts.
void QuitOnStopSignals(QCoreApplication& app);
