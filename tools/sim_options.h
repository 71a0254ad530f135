// SPDX-License-Identifier: MIT
#pragma once
// Command line of the meter simulator.

#include <string>
#include <vector>

#include "tools/frame_encoder.h"

struct SimOptions {
    std::string linkPath;  // --link: extra symlink to the device
    int portNumber = 0;    // --port: per-user link com<N>; 0 for none
    FrameTarget target{
        {'C', 2658, SignalKind::kSteadyPositive}, {'A', 200, SignalKind::kAlternating}, false};
    double driftPercent = 0.0;
    double voltageRampMvPerMinute = 0.0;  // --voltage-ramp: negative falls, as a battery does
    double quietAfterSeconds = -1.0;      // below zero: never quiet
    double quietForSeconds = 0.0;
    std::string replayPath;
    bool loop = false;
    long long frameLimit = 0;  // 0: no limit
    bool fast = false;
};

enum class SimParse { kRun, kHelp, kVersion, kError };

// `args` excludes the program name. On kError, `error` holds a one-line reason.
SimParse ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                         std::string& error);

// Checks that the chosen values can be sent exactly; empty when they can.
std::string CheckSimTargets(const SimOptions& options);

std::string SimUsage();
