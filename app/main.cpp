// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/meter_app.h"
#include "files/write_signals.h"

namespace {

StartRequest ReadStartRequest(int& argc, char** argv) {
    // A core application needs no window system; it is gone before the GUI one starts.
    const QCoreApplication commandLine(argc, argv);
    return ReadCommandLine(QCoreApplication::arguments());
}

}  // namespace

int main(int argc, char** argv) {
    // A record file that is a pipe whose reader has gone, or that reached the size limit, makes a
    // failed write, not the end.
    IgnoreWriteSignals();
    const StartRequest request = ReadStartRequest(argc, argv);
    switch (request.action) {
        case StartAction::kPrintHelp:
        case StartAction::kPrintVersion:
            std::fputs(qPrintable(request.text), stdout);
            return 0;
        case StartAction::kBadUse:
            std::fprintf(stderr, "%s\n", qPrintable(request.text));
            return 2;
        case StartAction::kRunWindow:
            break;
    }
    if (!DisplayAvailable(request, [](const char* name) { return qEnvironmentVariable(name); })) {
        std::fprintf(stderr, "%s\n", qPrintable(NoDisplayText()));
        return 1;
    }
    CMeterApp app(argc, argv);
    app.InitInstance();
    return 0;
}
