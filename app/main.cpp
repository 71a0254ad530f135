// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QtGlobal>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/meter_app.h"
#include "app/profile_file.h"
#include "app/qt_start_notices.h"
#include "cli/usage_text.h"
#include "files/large_blocks.h"
#include "files/standard_descriptors.h"
#include "files/write_signals.h"
#include "logger/window_broker.h"
#include "port/meter_port.h"
#include "settings/settings_store.h"

namespace {

// "N DEVICE": the port the window would open, for scripts; only N for a number outside 1..9.
void PrintStoredPort(int& argc, char** argv) {
    // The profile is named after the program, which only an application object knows.
    const QCoreApplication profileName(argc, argv);
    AppSettings settings;
    CProfileFile profile;
    LoadSettings(settings, profile);
    std::string line = std::to_string(settings.port);
    const std::string device = CMeterPort::DevicePathFor(settings.port);
    if (!device.empty()) {
        line += " " + device;
    }
    std::puts(line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    // A record file that is a pipe whose reader has gone, or that reached the size limit, makes a
    // failed write, not the end.
    IgnoreWriteSignals();
    ReturnLargeBlocksWhenFreed();
    // Read before the GUI application exists, so that --help works over ssh.
    std::vector<std::string> words(argv + 1, argv + argc);
    if (const std::string complaint = TakeWindowBrokerOptions(words); !complaint.empty()) {
        std::fputs(BadUseText("tolvexusb", complaint).c_str(), stderr);
        return kBadUseStatus;
    }
    const StartRequest request = ReadCommandLine(words);
    switch (request.action) {
        case StartAction::kPrintHelp:
        case StartAction::kPrintVersion:
            std::fputs(request.text.c_str(), stdout);
            return 0;
        case StartAction::kPrintPort:
            PrintStoredPort(argc, argv);
            return 0;
        case StartAction::kBadUse:
            std::fputs(request.text.c_str(), stderr);
            return kBadUseStatus;
        case StartAction::kRunWindow:
            break;
    }
    if (!DisplayAvailable(request, [](const char* name) { return qEnvironmentVariable(name); })) {
        std::fputs(NoDisplayText().c_str(), stderr);
        return 1;
    }
    DropRuntimeFolderNotice();
    CMeterApp app(argc, argv);
    app.SetHistoryRequest(request.history);
    app.InitInstance();
    return 0;
}
