// SPDX-License-Identifier: MIT
#include "tools/decode_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool CStandardOutput::Open(bool closedAtStart) {
    if (closedAtStart) {
        error_ = EBADF;
    }
    if (struct stat info{}; error_ == 0 && ::fstat(STDOUT_FILENO, &info) != 0) {
        error_ = errno;
    }
    return error_ == 0;
}

bool CStandardOutput::Intact() {
    // Checked right after the writes, so errno is still that of the failed one.
    if (error_ == 0 && std::ferror(stdout) != 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
}

bool CStandardOutput::Flush() {
    std::fflush(stdout);
    return Intact();
}

int CStandardOutput::FailureStatus() const {
    if (error_ != EPIPE) {
        std::fprintf(stderr, "tolvexusb-decode: cannot write to standard output: %s\n",
                     std::strerror(error_));
    }
    return 1;
}
