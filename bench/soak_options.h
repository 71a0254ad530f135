// SPDX-License-Identifier: MIT
#pragma once
// Command line of the soak harness: which runs to make, and how long.

#include <string>

struct SoakOptions {
    double seconds = 0;                         // --seconds: at the meter's pace
    long long fastFrames = 0;                   // --fast-frames: as fast as the program reads
    int startupRuns = 0;                        // --startup-runs
    std::string startupPlatform = "offscreen";  // --startup-platform: "xcb" on an X display
    double trendSeconds = 0;                    // --trend-seconds: trend window closed, then open
    std::string trendSpan;      // --trend-span: its choice ("Last 1 minute"); empty: the default
    int noCurrentEvery = 0;     // --no-current-every N: every Nth frame without a current value
    double historySeconds = 0;  // --history-seconds: the store on, then --no-history, in turns
    int historyRuns = 4;        // --history-runs: pairs of those
    double limitsSeconds = 0;   // --limits-seconds: six limits in the profile, then none, in turns
    int limitsRuns = 4;         // --limits-runs: pairs of those
    // --baseline-program: the runs without limits use this build (one without energy and limits)
    std::string baselineProgram;
};

// False on bad use, after printing the usage to standard error.
bool ParseSoakOptions(int argc, char** argv, SoakOptions& options);
