// SPDX-License-Identifier: MIT
#include "recording/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/existing_file_rule.h"
#include "files/foreign_link.h"
#include "recording/record_backup.h"
#include "recording/record_failure.h"
#include "recording/record_name.h"

namespace {

constexpr const char* kForeignLink =
    "it is a symbolic link that another user made in a shared folder, which is not followed";

}  // namespace

CRecordFile::CRecordFile() = default;

CRecordFile::~CRecordFile() {
    Close();
}

bool CRecordFile::Create(const std::string& path) {
    Close();
    failure_.clear();
    if (!IsRecordableName(path)) {
        failure_ = UnrecordableName(path);
        return false;
    }
    // Not truncated on open: a file that another writer holds must stay as it is. Non-blocking, so
    // a named pipe without a reader fails at once and a stalled one loses lines instead of
    // freezing the window; regular files are not affected.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(path.c_str(), kFlags | O_NOFOLLOW, 0666);
    // A link is followed, as the user may have made it, unless another user put it in a shared
    // folder. Checked only once it is known to be a link (ELOOP, or EACCES for one in a sticky
    // folder): an entry there is its owner's alone, so it cannot be changed in between.
    if (fd < 0 && (errno == ELOOP || errno == EACCES)) {
        if (IsForeignLinkInSharedFolder(path)) {
            failure_ = CouldNotCreate(path, kForeignLink);
            return false;
        }
        fd = ::open(path.c_str(), kFlags, 0666);
    }
    if (fd < 0) {
        failure_ = CouldNotCreate(path, std::strerror(errno));
        return false;
    }
    // Only a regular file has contents to guard, keep and truncate; a terminal or pipe
    // (/dev/full, /dev/null) is written as it is, by any number of writers; a disk (a block
    // device) is never written.
    struct stat info {};
    const ExistingFileRule rule = RuleForExisting(::fstat(fd, &info) == 0 ? info.st_mode : 0);
    const bool regular = rule.use == ExistingFileUse::kReplace;
    if (rule.use == ExistingFileUse::kRefuse) {
        failure_ = CouldNotCreate(path, rule.refusal);
    } else if (regular) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            failure_ = HeldByAnotherWriter(path);
        } else if (const std::string reason = KeepPreviousRecording(path); !reason.empty()) {
            failure_ = CouldNotKeep(path, reason);
        } else if (::ftruncate(fd, 0) != 0) {
            failure_ = CouldNotCreate(path, std::strerror(errno));
        }
    }
    if (!failure_.empty()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    regular_ = regular;
    return true;
}

bool CRecordFile::IsOpen() const {
    return fd_ >= 0;
}

void CRecordFile::Write(const std::string& text) {
    if (fd_ < 0) {
        return;
    }
    const off_t start = regular_ ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (left < text.size()) {
                TakeBack(start);
            }
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void CRecordFile::TakeBack(off_t start) {
    // Also back to where the text began, or the next write would leave a gap of zero bytes.
    if (start >= 0 && ::ftruncate(fd_, start) == 0) {
        ::lseek(fd_, start, SEEK_SET);
    }
}

void CRecordFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
        fd_ = -1;
    }
}
