// SPDX-License-Identifier: MIT
// tolvexusb-sim: a volt/ampere meter on a pseudo-terminal, for running and testing without one.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/usage_text.h"
#include "files/standard_descriptors.h"
#include "files/write_signals.h"
#include "port/config_folder.h"
#include "tools/sim_line.h"
#include "tools/sim_options.h"
#include "tools/sim_sender.h"
#include "tools/sim_source.h"

namespace {

// Counts signals rather than flagging one, because WaitUntilTaken tells the first from the second.
// The type is one a handler may write safely while the main flow reads it.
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

constexpr const char* kProgram = "tolvexusb-sim";

// Returns the status it was given, so main can print the complaint and leave in a single
// statement.
int Fail(int status, const std::string& complaint) {
    std::fputs(ComplaintText(kProgram, complaint).c_str(), stderr);
    return status;
}

int BadUse(const std::string& complaint) {
    std::fputs(BadUseText(kProgram, complaint).c_str(), stderr);
    return kBadUseStatus;
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    InstallSignals();
    constexpr int kCannotRun = 1;

    SimOptions options;
    std::string error;
    switch (ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        case SimParse::kHelp:
            std::fputs(SimUsage().c_str(), stdout);
            return 0;
        case SimParse::kVersion:
            std::fputs(VersionText(kProgram).c_str(), stdout);
            return 0;
        case SimParse::kError:
            return BadUse(error);
        case SimParse::kRun:
            break;
    }
    if (const std::string problem = CheckSimTargets(options); !problem.empty()) {
        return BadUse(problem);
    }
    std::unique_ptr<ISimSource> source;
    if (options.replayPath.empty()) {
        source = std::make_unique<CFrameSource>(options.target, options.driftPercent,
                                                options.voltageRampMvPerMinute);
    } else {
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(options.replayPath, bytes, error)) {
            return Fail(kBadUseStatus, error);
        }
        if (bytes.empty()) {
            return Fail(kBadUseStatus, options.replayPath + " is empty");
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
