// SPDX-License-Identifier: MIT
#pragma once
// A file size limit (ulimit -f) for a program a test starts, set in its child between fork and exec
// (ChildProgram's `inChild`), with SIGXFSZ back at its default there: only the program itself may
// ignore it. Plain system calls only, as that place needs.

#include <signal.h>
#include <sys/resource.h>

inline void LimitFileSizeInChild(rlim_t bytes) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGXFSZ, &byDefault, nullptr);
    const rlimit fileSize{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
}
