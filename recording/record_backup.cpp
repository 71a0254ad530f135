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
    // The older generation goes first: MinGW-w64's copy_file refuses to overwrite ("File
    // exists") whatever the options say. Failing here or in the copy leaves `file` as it is.
    if (fs::remove(backup, error); error) {
        return error.message();
    }
    // A copy, not a rename: the record file keeps its place, owner, rights and links.
    fs::copy_file(file, backup, error);
    return error ? error.message() : std::string();
}

std::string BackupName(const std::string& path) {
    return path + ".bak";
}
