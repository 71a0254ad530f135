// SPDX-License-Identifier: MIT
#include "tools/sim_line.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// Reads errno, so it must be called right after the failed call, before anything else can
// overwrite the code.
std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Gives an empty string when the path is missing or is not a link, so callers can compare the
// result without a separate error check. readlink writes no terminator, hence the string is built
// from the returned length.
std::string ReadLink(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

CSimLine::~CSimLine() {
    if (master_ >= 0) {
        ::close(master_);
    }
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

// Stops at the first step that fails and leaves both descriptors in the members; the destructor
// closes them, so a caller only has to report the error.
bool CSimLine::Open(std::string& error) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        error = Reason("cannot make a pseudo-terminal");
        return false;
    }
    devicePath_ = name;
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0) {
        error = Reason("cannot read the line settings");
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) {
        error = Reason("cannot set raw mode");
        return false;
    }
    // The sender waits on its own terms, so that a signal is never stuck behind a full line.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = Reason("cannot make the line non-blocking");
        return false;
    }
    return true;
}

int CSimLine::Unread() const {
    int pending = 0;
    // A failed query counts as an empty queue, so WaitUntilTaken ends instead of waiting on a line
    // it cannot measure.
    if (::ioctl(slave_, FIONREAD, &pending) != 0) {
        return 0;
    }
    return pending;
}

void CSimLine::WaitUntilTaken(std::chrono::milliseconds patience,
                              const volatile std::sig_atomic_t& interrupted) {
    using Clock = std::chrono::steady_clock;
    ::tcdrain(master_);
    constexpr auto kStep = std::chrono::milliseconds(10);
    int last = Unread();
    auto lastProgress = Clock::now();
    // Even a queue that starts out empty is checked twice, 10 ms apart, before the wait ends.
    int emptyChecks = 0;
    // Bytes still on their way into the reader's queue are not counted yet: empty twice in a row.
    while (emptyChecks < 2) {
        std::this_thread::sleep_for(kStep);
        const int now = Unread();
        emptyChecks = now == 0 ? emptyChecks + 1 : 0;
        // Only a shrinking count is progress. With 40 bytes pending, a drop to 30 restarts the
        // patience period, while staying at 40 or growing to 50 lets it run on.
        if (now < last) {
            lastProgress = Clock::now();
        }
        last = now;
        if (now > 0 && Clock::now() - lastProgress > patience) {
            return;
        }
        // The first stop signal still allows the wait; a second one abandons it.
        if (interrupted > 1) {
            return;
        }
    }
}

CSimLink::~CSimLink() {
    // The path stays empty unless Create succeeded, so a refused link is never removed here.
    if (!path_.empty() && ReadLink(path_) == target_) {
        ::unlink(path_.c_str());
    }
}

bool CSimLink::Create(const std::string& path, const std::string& target, std::string& error) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a dangling link as nothing
    // there.
    if (::lstat(path.c_str(), &st) == 0) {
        const std::string old = ReadLink(path);
        struct stat oldTarget {};
        // A link to a pseudo-terminal that is gone is what an ended simulator leaves behind; any
        // other link may be the user's own mapping of a real meter, unplugged for the moment.
        const bool leftOver = S_ISLNK(st.st_mode) && old.rfind("/dev/pts/", 0) == 0 &&
                              ::stat(old.c_str(), &oldTarget) != 0;
        if (!leftOver) {
            error = path + " already exists" +
                    (S_ISLNK(st.st_mode) ? " and points to " + old : std::string()) +
                    "; not replacing it";
            return false;
        }
    }
    // The link is made under a temporary name and renamed into place, so a leftover link is
    // replaced in one step and the path is never briefly absent. The process number keeps
    // simulators running side by side from sharing that name.
    const std::string temp = path + ".sim-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0) {
        error = Reason("cannot make the link " + path);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // The message is built before the unlink, which could change errno.
        error = Reason("cannot make the link " + path);
        ::unlink(temp.c_str());
        return false;
    }
    // Recorded only once the link is in place, since these two members are what entitles the
    // destructor to remove it.
    path_ = path;
    target_ = target;
    return true;
}

bool MakeParentFolders(const std::string& path, std::string& error) {
    // Starting at index 1 skips the leading slash of an absolute path. For "/a/b/com1" this makes
    // "/a", then "/a/b"; the last part is never made, and a name without a slash needs no folder.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            error = Reason("cannot make the folder " + folder);
            return false;
        }
    }
    return true;
}
