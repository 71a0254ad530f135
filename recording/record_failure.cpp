// SPDX-License-Identifier: MIT
#include "recording/record_failure.h"

#include "recording/record_backup.h"

// Builds the sentences that tell the user why recording could not start. Refused names and held
// files go through this function too, so they share its wording. The full stop is added here, so a
// reason comes without one.
std::string CouldNotCreate(const std::string& path, const std::string& reason) {
    return "Could not create " + path + ": " + reason + ".";
}

std::string CouldNotKeep(const std::string& path, const std::string& reason) {
    return "Could not keep " + path + " as " + BackupName(path) + ": " + reason + ".";
}

// An empty path gets its own sentence, since there would be no name to print.
std::string UnrecordableName(const std::string& path) {
    return path.empty() ? "Could not create the record file: Options gives it no name."
                        : CouldNotCreate(path,
                                         "the name was not stored as it was typed; type it again "
                                         "in Options");
}

std::string HeldByAnotherWriter(const std::string& path) {
    return CouldNotCreate(path, "another program is writing to it");
}
