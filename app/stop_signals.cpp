// SPDX-License-Identifier: MIT
#include "app/stop_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

// The handler's end and the event loop's end of one socket pair.
int stopFds[2] = {-1, -1};

void OnStopSignal(int /*signal*/) {
    const char byte = 1;
    // Only this is safe in a handler; a full socket already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(stopFds[0], &byte, 1);
}

}  // namespace

void QuitOnStopSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, stopFds) != 0) {
        return;  // the signals end the program as before
    }
    auto* notifier = new QSocketNotifier(stopFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(stopFds[1], bytes, sizeof bytes) > 0) {
        }
        // Every loop, the modal dialogs' too, so that a dialog left open does not hold it up.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
}
