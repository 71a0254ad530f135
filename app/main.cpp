// SPDX-License-Identifier: MIT
#include <QtGlobal>
#include <cstdio>

#include "app/command_line.h"
#include "app/meter_app.h"
#include "cli/qt_start_notices.h"
#include "cli/usage_text.h"
#include "files/write_signals.h"

int main(int argc, char** argv) {
    // A record file that is a pipe whose reader has gone, or that reached the size limit, makes a
    // failed write, not the end.
    IgnoreWriteSignals();
    // Read before the GUI application exists, so that --help works over ssh.
    const StartRequest request = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (request.action) {
        case StartAction::kPrintHelp:
        case StartAction::kPrintVersion:
            std::fputs(request.text.c_str(), stdout);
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
    app.InitInstance();
    return 0;
}
