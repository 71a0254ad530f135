// SPDX-License-Identifier: MIT
#include "files/whole_file.h"
#include "recording/record_backup.h"

std::string ReplaceBackup(const std::filesystem::path& file, const std::filesystem::path& backup) {
    // The older backup is replaced only once the copy is whole: a copy that does not fit (a full
    // disk, a size limit) leaves it as it was, instead of a piece of the new one in its place.
    std::string reason;
    return CopyWholeFile(file.string(), backup.string(), reason) ? std::string() : reason;
}
