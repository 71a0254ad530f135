// SPDX-License-Identifier: MIT
#include "recording/record_failure.h"

#include "recording/record_backup.h"
#include "recording/record_name.h"

// Builds the sentences that tell the user why recording could not start. Refused names and held
// files go through this function too, so they share its wording. The full stop is added here, so a
// reason comes without one.
std::string CouldNotCreate(const std::string& path, const std::string& reason) {
    return "Could not create " + path + ": " + reason + ".";
}

std::string CouldNotKeep(const std::string& path, const std::string& reason) {
    return "Could not keep " + path + " as " + BackupName(path) + ": " + reason + ".";
}

std::string UnrecordableName(const std::string& path) {
    if (path.empty()) {
        return "Could not create the record file: Options gives it no name.";
    }
    // Shown with its NUL bytes as "\0", so the whole name can be read and none cuts it short.
    std::string shown;
    for (const char c : path) {
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return CouldNotCreate(shown, UnrecordableReason(path));
}

std::string HeldByAnotherWriter(const std::string& path) {
    return CouldNotCreate(path, "another program is writing to it");
}
