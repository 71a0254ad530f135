// SPDX-License-Identifier: MIT
#include "files/foreign_link.h"

#include <sys/stat.h>
#include <unistd.h>

bool IsForeignLinkInSharedFolder(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folderPath =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat folder {};
    if (::stat(folderPath.c_str(), &folder) != 0) {
        return true;  // a folder that cannot be looked at cannot be shown to be safe
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}
