// SPDX-License-Identifier: MIT
#include "logger/logger_loop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollPeriod = std::chrono::milliseconds(100);
constexpr auto kStatusPeriod = std::chrono::milliseconds(1200);

sigset_t ServiceSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
        sigaddset(&set, sig);
    }
    return set;
}

// The next time a cycle is due: a period on from the last, or a period from now when the loop
// fell more than a period behind (a suspended machine), so that no burst of ticks follows.
Clock::time_point Next(Clock::time_point due, Clock::duration period, Clock::time_point now) {
    due += period;
    return due + period < now ? now + period : due;
}

}  // namespace

bool TakeOverSignals() {
    const sigset_t set = ServiceSignals();
    return ::sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

int RunLoggerLoop(CLoggerService& service, const LoopHooks& hooks) {
    const sigset_t set = ServiceSignals();
    const int signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        return 1;
    }
    // Enter asks for the status lines only on a terminal; a closed or redirected input is not
    // read at all.
    bool watchInput = ::isatty(STDIN_FILENO) == 1;
    auto nextPoll = Clock::now();
    auto nextStatus = nextPoll + kStatusPeriod;
    bool stop = false;
    while (!stop) {
        const auto now = Clock::now();
        const auto due = std::min(nextPoll, nextStatus);
        const int waitMs =
            due <= now
                ? 0
                : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
        pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::poll(fds, watchInput ? 2 : 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                switch (info.ssi_signo) {
                    case SIGINT:
                    case SIGTERM:
                        stop = true;
                        break;
                    case SIGHUP:
                        hooks.reload();
                        break;
                    case SIGUSR1:
                        hooks.status();
                        break;
                    default:
                        break;
                }
            }
        }
        if (watchInput && ready > 0 && fds[1].revents != 0) {
            char line[256];
            const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
            if (n > 0) {
                hooks.status();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                watchInput = false;  // Ctrl+D or a terminal gone: no more Enter
            }
        }
        const auto after = Clock::now();
        if (after >= nextPoll) {
            service.PollTick();
            nextPoll = Next(nextPoll, kPollPeriod, after);
        }
        if (after >= nextStatus) {
            service.StatusTick();
            nextStatus = Next(nextStatus, kStatusPeriod, after);
        }
    }
    // What the ports hold already is read before the store is closed.
    service.PollTick();
    service.StatusTick();
    ::close(signals);
    return 0;
}
