// SPDX-License-Identifier: MIT
#pragma once
// What the command line asks for, and whether a window can be shown at all; both are settled
// before the GUI application exists, so that --help works over ssh and a missing display is one
// plain line rather than Qt's abort.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/history_request.h"

enum class StartAction {
    kRunWindow,
    kPrintHelp,
    kPrintVersion,
    kPrintPort,  // the stored port number and its device, for scripts
    kBadUse,
};

struct StartRequest {
    StartAction action = StartAction::kRunWindow;
    std::string text;     // help or version for stdout, or the complaint for stderr
    QString platform;     // the -platform value, empty when none was given
    QString displayName;  // the -display value (X11), empty when none was given
    HistoryRequest history;
};

// `words`: the arguments after the program's name. The standard Qt options are accepted and left
// for the GUI application.
StartRequest ReadCommandLine(const std::vector<std::string>& words);

using EnvironmentLookup = std::function<QString(const char* name)>;

// Whether the platform plugin Qt is about to load has a display to talk to: X11 needs DISPLAY
// (or -display), Wayland WAYLAND_DISPLAY; offscreen, vnc and the like need none.
bool DisplayAvailable(const StartRequest& request, const EnvironmentLookup& environment);

// The line printed when DisplayAvailable is false.
std::string NoDisplayText();
