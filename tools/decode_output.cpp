// SPDX-License-Identifier: MIT
#include "tools/decode_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

namespace {

// Whether the failed write that left `error` went into a pipe whose reader has gone. Windows
// tells that by the system's error, which the C library keeps in _doserrno: ERROR_NO_DATA (the
// pipe is being closed; Wine says ERROR_PIPE_NOT_CONNECTED), both of which it turns into EINVAL,
// or ERROR_BROKEN_PIPE, which it turns into EPIPE.
bool ReaderGone(int error) {
#if defined(_WIN32)
    const unsigned long system = _doserrno;
    return error == EPIPE ||
           (error == EINVAL && (system == ERROR_NO_DATA || system == ERROR_PIPE_NOT_CONNECTED));
#else
    return error == EPIPE;
#endif
}

// Only a pipe's reader can go away: any other failed write is said, whatever its error.
bool StandardOutputIsAPipe() {
#if defined(_WIN32)
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(STDOUT_FILENO));
    return GetFileType(handle) == FILE_TYPE_PIPE;
#else
    struct stat info {};
    return ::fstat(STDOUT_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
#endif
}

}  // namespace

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
        readerGone_ = ReaderGone(error_) && StandardOutputIsAPipe();
    }
    return error_ == 0;
}

bool CStandardOutput::Flush() {
    std::fflush(stdout);
    return Intact();
}

int CStandardOutput::FailureStatus() const {
    if (!readerGone_) {
        std::fprintf(stderr, "tolvexusb-decode: cannot write to standard output: %s\n",
                     std::strerror(error_));
    }
    return 1;
}
