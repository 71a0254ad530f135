// SPDX-License-Identifier: MIT
#include "bench/soak_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <vector>

#include "meter/frame_assembler.h"
#include "tests/support/monotonic_clock.h"

int RunRelay(const std::string& simDevice, int programLine, const std::string& logPath) {
    const int in = ::open(simDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        std::perror("relay: open simulator line");
        return 1;
    }
    termios raw{};
    tcgetattr(in, &raw);
    cfmakeraw(&raw);
    tcsetattr(in, TCSANOW, &raw);

    // The simulator's line is drained at once into a queue of our own, so the simulator never
    // waits on the program; the program's line takes from the queue as fast as it is read.
    const int outFlags = fcntl(programLine, F_GETFL);
    fcntl(programLine, F_SETFL, outFlags | O_NONBLOCK);
    std::deque<std::uint8_t> queue;
    std::deque<bool> endsFrame;  // parallel to `queue`: the byte completes a frame
    std::vector<long long> frameEnds;
    frameEnds.reserve(1 << 16);
    bool frameDone = false;
    CFrameAssembler frames([&frameDone](const Frame&) { frameDone = true; });
    bool simOpen = true;
    bool programFull = false;
    std::uint8_t buffer[4096];
    while (simOpen || !queue.empty()) {
        // A pseudo-terminal can report room while its reader's queue is full, so a refused write
        // is retried after a short wait instead of on the next readiness report.
        const bool waitForRoom = !queue.empty() && !programFull;
        // A hung-up line reports itself whatever is asked, so it leaves the poll set.
        pollfd fds[2] = {{simOpen ? in : -1, POLLIN, 0},
                         {programLine, static_cast<short>(waitForRoom ? POLLOUT : 0), 0}};
        if (::poll(fds, 2, programFull ? 2 : 100) < 0 && errno != EINTR) {
            return 1;
        }
        if (simOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                simOpen = false;  // the simulator has ended and hung up its line
            }
            for (ssize_t k = 0; k < n; ++k) {
                frames.FeedByte(buffer[k]);
                queue.push_back(buffer[k]);
                endsFrame.push_back(frameDone);
                frameDone = false;
            }
        }
        // Written up to and including the next frame end, so each end is timed when it is handed
        // over.
        programFull = false;
        while (!queue.empty()) {
            std::size_t n = 0;
            while (n < queue.size() && n < sizeof buffer) {
                buffer[n] = queue[n];
                if (endsFrame[n++]) {
                    break;
                }
            }
            const ssize_t written = ::write(programLine, buffer, n);
            if (written <= 0) {
                programFull = true;
                break;
            }
            const auto w = static_cast<std::size_t>(written);
            if (endsFrame[w - 1]) {
                frameEnds.push_back(NowNs());
            }
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(w));
            endsFrame.erase(endsFrame.begin(), endsFrame.begin() + static_cast<std::ptrdiff_t>(w));
        }
    }
    ::close(in);
    FILE* log = std::fopen(logPath.c_str(), "w");
    if (log == nullptr) {
        return 1;
    }
    for (std::size_t i = 0; i < frameEnds.size(); ++i) {
        std::fprintf(log, "%zu %lld\n", i, frameEnds[i]);
    }
    std::fclose(log);
    return 0;
}
