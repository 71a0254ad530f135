// SPDX-License-Identifier: MIT
#include "files/blocking_output.h"

#include <fcntl.h>

// Clears O_NONBLOCK for everyone sharing this open file; unreadable flags are left alone.
void LetOutputWaitForItsReader(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
}
