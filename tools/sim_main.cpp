// SPDX-License-Identifier: MIT
// tolvexusb-sim: a volt/ampere meter on a pseudo-terminal, for running and testing without one.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/write_signals.h"
#include "port/config_folder.h"
#include "tools/sim_line.h"
#include "tools/sim_options.h"
#include "tools/sim_sender.h"
#include "tools/sim_source.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) {
    gStop = gStop + 1;
}

void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a wait should end at once.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &sa, nullptr);
    }
    IgnoreWriteSignals();
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "tolvexusb-sim: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    InstallSignals();
    constexpr int kBadOptions = 2;
    constexpr int kCannotRun = 1;

    SimOptions options;
    std::string error;
    switch (ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        case SimParse::kHelp:
            std::fputs(SimUsage().c_str(), stdout);
            return 0;
        case SimParse::kVersion:
            std::puts("tolvexusb-sim " TOLVEX_VERSION);
            return 0;
        case SimParse::kError:
            return Fail(kBadOptions, error + " (see --help)");
        case SimParse::kRun:
            break;
    }
    if (const std::string problem = CheckSimTargets(options); !problem.empty()) {
        return Fail(kBadOptions, problem);
    }
    std::unique_ptr<ISimSource> source;
    if (options.replayPath.empty()) {
        source = std::make_unique<CFrameSource>(options.target, options.driftPercent);
    } else {
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(options.replayPath, bytes, error)) {
            return Fail(kBadOptions, error);
        }
        if (bytes.empty()) {
            return Fail(kBadOptions, options.replayPath + " is empty");
        }
        source = std::make_unique<CReplaySource>(std::move(bytes), options.loop);
    }

    CSimLine line;
    if (!line.Open(error)) {
        return Fail(kCannotRun, error);
    }
    CSimLink link;
    if (!options.linkPath.empty() && !link.Create(options.linkPath, line.DevicePath(), error)) {
        return Fail(kCannotRun, error);
    }
    CSimLink portLink;
    if (options.portNumber != 0) {
        const std::string path = PortLinkPath(options.portNumber);
        if (!MakeParentFolders(path, error) || !portLink.Create(path, line.DevicePath(), error)) {
            return Fail(kCannotRun, error);
        }
    }
    std::printf("%s\n", line.DevicePath().c_str());
    std::fflush(stdout);

    SimPacing pacing;
    pacing.fast = options.fast;
    pacing.quietAfterSeconds = options.quietAfterSeconds;
    pacing.quietForSeconds = options.quietForSeconds;
    pacing.frameLimit = options.frameLimit;
    CSimSender sender(line, pacing, gStop);
    sender.Run(*source);
    line.WaitUntilTaken(std::chrono::seconds(1), gStop);
    return 0;
}
