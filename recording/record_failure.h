// SPDX-License-Identifier: MIT
#pragma once
// Why Start record could not create its file, in one sentence for the user.

#include <string>

// "Could not create PATH: REASON."
std::string CouldNotCreate(const std::string& path, const std::string& reason);
// "Could not keep PATH as PATH.bak: REASON."
std::string CouldNotKeep(const std::string& path, const std::string& reason);
// For a name IsRecordableName refuses.
std::string UnrecordableName(const std::string& path);
// For a file another writer holds.
std::string HeldByAnotherWriter(const std::string& path);
