// SPDX-License-Identifier: MIT
// tolvexusb-logger: several meters, each on its own port, logged into the history store by one
// process, in the foreground or as a user service.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/usage_text.h"
#include "files/standard_descriptors.h"
#include "logger/logger_loop.h"
#include "logger/logger_options.h"
#include "logger/logger_service.h"

namespace {

constexpr const char* kProgram = "tolvexusb-logger";

// One line each on standard error: the journal when run as a service, so plain text only.
void Say(const std::string& message) {
    std::fputs(ComplaintText(kProgram, message).c_str(), stderr);
    std::fflush(stderr);
}

void PrintStatus(const CLoggerService& service) {
    for (const std::string& line : service.StatusLines()) {
        std::fputs((line + "\n").c_str(), stdout);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    LoggerOptions options;
    if (const std::string complaint = ParseLoggerOptions(words, options); !complaint.empty()) {
        std::fputs(BadUseText(kProgram, complaint).c_str(), stderr);
        return kBadUseStatus;
    }
    if (options.run == LoggerOptions::Run::kHelp) {
        std::fputs(LoggerUsage().c_str(), stdout);
        return 0;
    }
    if (options.run == LoggerOptions::Run::kVersion) {
        std::fputs(VersionText(kProgram).c_str(), stdout);
        return 0;
    }
    LoggerConfig config;
    if (const std::string failure = LoadLoggerConfig(options, config); !failure.empty()) {
        Say(failure);
        return kBadConfigStatus;
    }
    // Before the store's and the broker's threads start: they must not take the signals.
    if (!TakeOverSignals()) {
        Say("cannot take over the signals.");
        return 1;
    }
    CLoggerService service(&Say);
    if (const std::string failure = service.Apply(config); !failure.empty()) {
        Say(failure);
        return kBadConfigStatus;
    }
    Say("logging " + std::to_string(config.meters.size()) +
        (config.meters.size() == 1 ? " meter." : " meters."));
    const LoopHooks hooks{
        [&] {
            LoggerConfig fresh;
            std::string failure = LoadLoggerConfig(options, fresh);
            if (failure.empty()) {
                failure = service.Apply(fresh);
            }
            Say(failure.empty()
                    ? std::string("configuration read again.")
                    : "the new configuration is not used, the one before stays: " + failure);
        },
        [&] { PrintStatus(service); },
    };
    const int status = RunLoggerLoop(service, hooks);
    const long long unwritten = service.Close();
    Say(unwritten == 0 ? std::string("stopped; every reading is in the store.")
                       : "stopped; " + std::to_string(unwritten) +
                             " readings could not be written into the store.");
    return status;
}
