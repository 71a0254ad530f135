// SPDX-License-Identifier: MIT
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Starts the simulator and takes in the bytes it sends. StartSim hands the options to a
// ChildProgram, whose FirstLine gives the device path that ReadLine opens. ReadLine waits in poll
// and does not run the Qt event loop meanwhile.
ChildProgram StartSim(const std::vector<std::string>& options) {
    QStringList args;
    for (const std::string& o : options) {
        args << QString::fromStdString(o);
    }
    return ChildProgram(QStringLiteral(SIM_PROGRAM), args);
}

TimedBytes ReadLine(const std::string& device, std::size_t limit,
                    std::chrono::milliseconds timeout) {
    TimedBytes got;
    // O_NONBLOCK keeps read from blocking past the deadline, and O_NOCTTY keeps the device from
    // becoming this process's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return got;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + timeout;
    std::uint8_t buf[4096];
    while (got.bytes.size() < limit && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - got.bytes.size()));
        if (n > 0) {
            // Noted before the bytes are appended, so the size is the offset of this chunk's first
            // byte.
            got.arrivals.emplace_back(got.bytes.size(), std::chrono::steady_clock::now() - start);
            got.bytes.insert(got.bytes.end(), buf, buf + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;  // hung up: the simulator has gone
        }
    }
    ::close(fd);
    return got;
}
