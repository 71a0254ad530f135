// SPDX-License-Identifier: MIT
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// Gives a test both ends of a pseudo-terminal: Write sends bytes in at the master, and a reader
// opens the slave by its path. This object keeps the slave open as well, which lets AllTaken ask
// whether bytes are still waiting. CloseMaster hangs up the line, so writing has to come before
// it.
Pty::Pty() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed, errno " + std::to_string(errno));
    }
    // Not inherited by a child program, or closing the master here would not end the line.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Raw mode passes bytes unchanged, without echo or newline translation.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    slavePath_ = name;
}

Pty::~Pty() {
    CloseMaster();
    ::close(slave_);
}

void Pty::Write(std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error("write to the pseudo-terminal failed, errno " +
                                     std::to_string(errno));
        }
        // One write may take only part of the bytes; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
}

void Pty::Write(std::span<const std::uint8_t> bytes) const {
    Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void Pty::Write(std::initializer_list<std::uint8_t> bytes) const {
    Write(std::span(bytes.begin(), bytes.size()));
}

void Pty::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        // Marks it closed, so the destructor does not close the number again.
        master_ = -1;
    }
}

bool Pty::AllTaken() const {
    pollfd p{slave_, POLLIN, 0};
    // Zero means nothing is waiting; a hang-up or an error gives false.
    return ::poll(&p, 1, 0) == 0;
}
