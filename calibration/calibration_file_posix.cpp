// SPDX-License-Identifier: MIT
#include "calibration/calibration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

void LoadCalibration(CalibrationTable& table, const std::string& path) {
    table = CalibrationTable{};
    // Non-blocking, so a named pipe without a writer cannot hold up start-up; only a regular
    // file is read, as on Windows: a pipe or a device under that name is no calibration file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    if (struct stat info{}; ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    unsigned char data[kCalibrationFileBytes];
    std::size_t got = 0;
    // A regular file delivers the 59 bytes in one read; a short read before end of file is retried.
    while (got < sizeof data) {
        const ssize_t n = ::read(fd, data + got, sizeof data - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ParseCalibration(table, data, got);
}
