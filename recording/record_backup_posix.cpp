// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "recording/record_backup.h"

namespace {

// The folder's descriptor, closed when it goes.
class FolderHandle {
  public:
    explicit FolderHandle(const std::filesystem::path& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

// Why the entry `name` in the folder may not be replaced by a backup, empty when it may: only a
// regular file of this user's is a backup of ours. Anything else under that name (a link another
// user planted in a shared folder, a folder, a pipe, somebody else's file) is left as it is.
std::string InTheWay(int folder, const char* name) {
    struct stat entry {};
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    struct Kind {
        mode_t type;
        const char* refusal;
    };
    static constexpr Kind kKinds[] = {
        {S_IFREG, nullptr},
        {S_IFLNK, "it is a symbolic link, which is left as it is"},
        {S_IFDIR, "it is a folder, which is left as it is"},
    };
    const char* refusal = "it is not a regular file, and is left as it is";
    for (const Kind& kind : kKinds) {
        if ((entry.st_mode & S_IFMT) == kind.type) {
            refusal = kind.refusal;
        }
    }
    if (refusal == nullptr && entry.st_uid != ::geteuid()) {
        refusal = "it belongs to another user, and is left as it is";
    }
    return refusal == nullptr ? std::string() : refusal;
}

// All of `source` into `target`; false with errno set at the first failure.
bool CopyAll(int source, int target) {
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(target, chunk + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                if (written == 0) {
                    errno = EIO;
                }
                return false;
            }
            done += written;
        }
    }
}

// A new file in the folder, made for this copy alone: never an entry that was there, never
// through a link. -1 with errno when the folder refuses it.
int CreateTemporary(int folder, const std::string& backupName, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12's -O2 takes a chain of + on strings for an overlapping
        // copy (-Wrestrict) that is not there.
        name.assign(1, '.');
        name.append(backupName, 0, 200);
        name += '.';
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(counter++);
        name += ".part";
        const int fd =
            ::openat(folder, name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Copies `source` into a new file in `folder` and gives it the name `backupName`; the reason it
// could not, or empty.
std::string CopyInto(int source, const struct stat& recording, int folder,
                     const std::string& backupName) {
    std::string temporary;
    const int fd = CreateTemporary(folder, backupName, temporary);
    if (fd < 0) {
        return std::strerror(errno);
    }
    // The recording's own rights: a private recording gets a private backup.
    bool copied =
        ::fchmod(fd, recording.st_mode & 0777) == 0 && CopyAll(source, fd) && ::fsync(fd) == 0;
    int error = errno;
    // A file system that writes late (over the network, delayed allocation) may refuse only now.
    if (::close(fd) != 0 && copied) {
        copied = false;
        error = errno;
    }
    // A rename within one folder never crosses file systems, and replaces the name itself: an
    // entry planted under it after the check above is not followed either.
    if (copied && ::renameat(folder, temporary.c_str(), folder, backupName.c_str()) != 0) {
        copied = false;
        error = errno;
    }
    if (!copied) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return std::strerror(error);
    }
    ::fsync(folder);
    return {};
}

}  // namespace

std::string ReplaceBackup(const std::filesystem::path& file, const std::filesystem::path& backup) {
    const FolderHandle folder(backup.parent_path());
    if (folder.Fd() < 0) {
        return std::strerror(errno);
    }
    const std::string backupName = backup.filename().string();
    if (std::string inTheWay = InTheWay(folder.Fd(), backupName.c_str()); !inTheWay.empty()) {
        return inTheWay;
    }
    const int source = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0) {
        return std::strerror(errno);
    }
    struct stat recording {};
    std::string reason = ::fstat(source, &recording) != 0
                             ? std::strerror(errno)
                             : CopyInto(source, recording, folder.Fd(), backupName);
    ::close(source);
    return reason;
}
