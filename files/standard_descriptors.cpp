// SPDX-License-Identifier: MIT
#include "files/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::bitset<3> OpenClosedStandardDescriptors() {
    std::bitset<3> closed;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        closed.set(static_cast<std::size_t>(fd));
        // The lowest free number, which is `fd` itself: those below it are open by now.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) {
            ::_exit(127);
        }
    }
    return closed;
}
