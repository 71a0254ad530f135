// SPDX-License-Identifier: MIT
#include "files/whole_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "files/existing_file_rule.h"
#include "files/foreign_link.h"

namespace {

constexpr const char* kNoReader = "Is a named pipe without a reader";
constexpr const char* kLocked = "Is locked by the program writing it";
constexpr const char* kStalled = "Its reader took nothing for 5 seconds";
constexpr const char* kForeignLink =
    "Is a symbolic link that another user made in a shared folder, which is not followed";
// How long a pipe or a device may take nothing before the write gives up.
constexpr int kStallMs = 5000;

bool Fail(std::string& reason, int error) {
    reason = std::strerror(error);
    return false;
}

// Writes the new content into `fd`; false with errno set at the first failure.
using ContentWriter = std::function<bool(int fd)>;

// All of `content`, however the system splits it; false with errno set at the first failure.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            // A full pipe: wait until its reader takes some.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, kStallMs) == 0) {
                errno = ETIMEDOUT;
                return false;
            }
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Closes `fd` and tells whether everything written reached it: a file system that writes late
// (over the network, on a full disk with delayed allocation) may refuse only now.
bool CloseAfterWriting(int fd, bool written, std::string& reason) {
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) {
        return Fail(reason, writeError);
    }
    return closed || Fail(reason, errno);
}

bool WriteInPlace(const std::string& path, bool pipe, const ContentWriter& fill,
                  std::string& reason) {
    // Non-blocking, so a pipe that nobody reads fails at once (ENXIO) instead of waiting.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (pipe && errno == ENXIO) {
            reason = kNoReader;
            return false;
        }
        return Fail(reason, errno);
    }
    // Still non-blocking: a reader that stops taking anything makes the write fail in time
    // instead of holding the program (the window and its recording) for as long as it likes.
    if (!CloseAfterWriting(fd, fill(fd), reason)) {
        if (reason == std::strerror(ETIMEDOUT)) {
            reason = kStalled;
        }
        return false;
    }
    return true;
}

// The folder part of `path` with its last slash ("" for the working folder), and the name.
struct PathParts {
    std::string folder;
    std::string name;
};

PathParts SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {std::string(), path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A new hidden name beside `target`, created for this write only; -1 with errno when the folder
// refuses it. Created with 0666, so the user's umask applies as for any new file.
int CreateTemporary(const PathParts& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    // Short enough to leave room for the rest within the longest name a folder takes.
    constexpr std::size_t kNameKept = 200;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.folder + "." + target.name.substr(0, kNameKept) + "." +
                    std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The new content in a temporary file beside `target`, renamed over it once it is all on the
// disk; `old` is the file there now, or null.
bool Replace(const std::string& target, const struct stat* old, const ContentWriter& fill,
             std::string& reason) {
    const PathParts parts = SplitPath(target);
    std::string temporary;
    const int fd = CreateTemporary(parts, temporary);
    if (fd < 0) {
        return Fail(reason, errno);
    }
    if (old != nullptr) {
        ::fchmod(fd, old->st_mode & 07777);
        // Only root may give the file back to its owner; anyone else owns what they replace.
        [[maybe_unused]] const int owned = ::fchown(fd, old->st_uid, old->st_gid);
    }
    const bool written = fill(fd) && ::fsync(fd) == 0;
    if (!CloseAfterWriting(fd, written, reason)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(reason, error);
    }
    // The new name on the disk too; a folder that cannot be synced changes nothing written.
    const std::string folderPath = parts.folder.empty() ? std::string(".") : parts.folder;
    if (const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// The file a name stands for at the end of its links, so a link stays a link and the file it
// leads to gets the new content (beside it, on its file system).
std::string FinalTarget(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Writes what `fill` writes as the file `path`, by the rules in whole_file.h.
bool WriteWhole(const std::string& path, const ContentWriter& fill, std::string& reason) {
    if (path.empty()) {
        return Fail(reason, ENOENT);
    }
    if (IsForeignLinkInSharedFolder(path)) {
        reason = kForeignLink;
        return false;
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) {
        return errno == ENOENT ? Replace(path, nullptr, fill, reason) : Fail(reason, errno);
    }
    const ExistingFileRule rule = RuleForExisting(old.st_mode);
    switch (rule.use) {
        case ExistingFileUse::kRefuse:
            reason = rule.refusal;
            return false;
        case ExistingFileUse::kWriteInPlace:
            return WriteInPlace(path, S_ISFIFO(old.st_mode), fill, reason);
        case ExistingFileUse::kReplace:
            break;
    }
    const std::string target = FinalTarget(path);
    // A file this user may not write is not replaced either, although the folder would let it.
    if (::access(target.c_str(), W_OK) != 0) {
        return Fail(reason, errno);
    }
    // Held until the new file has taken the name, so no recording starts on the old one between.
    const int lock = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (lock >= 0 && ::flock(lock, LOCK_SH | LOCK_NB) != 0) {
        ::close(lock);
        reason = kLocked;
        return false;
    }
    const bool replaced = Replace(target, &old, fill, reason);
    if (lock >= 0) {
        ::close(lock);
    }
    return replaced;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view content, std::string& reason) {
    return WriteWhole(
        path, [content](int fd) { return WriteAll(fd, content); }, reason);
}
