// SPDX-License-Identifier: MIT
#include "recording/record_backup.h"

#include <system_error>

namespace fs = std::filesystem;

std::string KeepPreviousRecording(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::is_regular_file(status) || fs::file_size(file, error) == 0 || error) {
        return {};
    }
    fs::path backup = file;
    backup += ".bak";
    // A copy, not a rename: the record file keeps its place, owner, rights and links.
    return ReplaceBackup(file, backup);
}

std::string BackupName(const std::string& path) {
    return path + ".bak";
}
