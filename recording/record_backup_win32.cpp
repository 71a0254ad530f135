// SPDX-License-Identifier: MIT
#include <system_error>

#include "recording/record_backup.h"

std::string ReplaceBackup(const std::filesystem::path& file, const std::filesystem::path& backup) {
    // The older generation goes first: MinGW-w64's copy_file refuses to overwrite ("File
    // exists") whatever the options say. Failing here or in the copy leaves `file` as it is.
    std::error_code error;
    if (std::filesystem::remove(backup, error); error) {
        return error.message();
    }
    std::filesystem::copy_file(file, backup, error);
    return error ? error.message() : std::string();
}
