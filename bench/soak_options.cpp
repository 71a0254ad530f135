// SPDX-License-Identifier: MIT
#include "bench/soak_options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool Usage() {
    std::fprintf(stderr,
                 "usage: tolvex_soak [--seconds S] [--fast-frames N] [--startup-runs N] "
                 "[--startup-platform NAME] [--trend-seconds S] [--trend-span TEXT] "
                 "[--no-current-every N] [--history-seconds S] [--history-runs N] "
                 "[--limits-seconds S] [--limits-runs N] [--baseline-program PATH]\n");
    return false;
}

}  // namespace

bool ParseSoakOptions(int argc, char** argv, SoakOptions& options) {
    enum : int {
        kSeconds = 256,
        kFastFrames,
        kStartupRuns,
        kStartupPlatform,
        kTrendSeconds,
        kTrendSpan,
        kNoCurrentEvery,
        kHistorySeconds,
        kHistoryRuns,
        kLimitsSeconds,
        kLimitsRuns,
        kBaselineProgram
    };
    static const option kTable[] = {
        {"seconds", required_argument, nullptr, kSeconds},
        {"fast-frames", required_argument, nullptr, kFastFrames},
        {"startup-runs", required_argument, nullptr, kStartupRuns},
        {"startup-platform", required_argument, nullptr, kStartupPlatform},
        {"trend-seconds", required_argument, nullptr, kTrendSeconds},
        {"trend-span", required_argument, nullptr, kTrendSpan},
        {"no-current-every", required_argument, nullptr, kNoCurrentEvery},
        {"history-seconds", required_argument, nullptr, kHistorySeconds},
        {"history-runs", required_argument, nullptr, kHistoryRuns},
        {"limits-seconds", required_argument, nullptr, kLimitsSeconds},
        {"limits-runs", required_argument, nullptr, kLimitsRuns},
        {"baseline-program", required_argument, nullptr, kBaselineProgram},
        {nullptr, 0, nullptr, 0},
    };
    // "+": the first word that is no option ends the options; ":" and opterr: no messages of
    // getopt's own, the usage says it all.
    opterr = 0;
    int got = 0;
    while ((got = getopt_long(argc, argv, "+:", kTable, nullptr)) != -1) {
        switch (got) {
            case kSeconds:
                options.seconds = std::atof(optarg);
                break;
            case kFastFrames:
                options.fastFrames = std::atoll(optarg);
                break;
            case kStartupRuns:
                options.startupRuns = std::atoi(optarg);
                break;
            case kStartupPlatform:
                options.startupPlatform = optarg;
                break;
            case kTrendSeconds:
                options.trendSeconds = std::atof(optarg);
                break;
            case kTrendSpan:
                options.trendSpan = optarg;
                break;
            case kNoCurrentEvery:
                options.noCurrentEvery = std::atoi(optarg);
                break;
            case kHistorySeconds:
                options.historySeconds = std::atof(optarg);
                break;
            case kHistoryRuns:
                options.historyRuns = std::atoi(optarg);
                break;
            case kLimitsSeconds:
                options.limitsSeconds = std::atof(optarg);
                break;
            case kLimitsRuns:
                options.limitsRuns = std::atoi(optarg);
                break;
            case kBaselineProgram:
                options.baselineProgram = optarg;
                break;
            default:
                return Usage();
        }
    }
    return optind == argc || Usage();
}
