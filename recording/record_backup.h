// SPDX-License-Identifier: MIT
#pragma once
// Start record creates its file anew; what the file held is first kept as NAME.bak (one
// generation, replaced by the next), so that one more Start cannot destroy the recording just made.

#include <filesystem>
#include <string>

// Copies a regular file that holds something to NAME.bak, replacing an older one; an empty or
// missing file, a device or a pipe is left alone. The copy is a new file in NAME.bak's folder that
// takes the name once it is whole; it is never written through a link, and a NAME.bak that is not
// a regular file of this user's (a link, a folder, another user's file) is left as it is. Returns
// the reason the copy could not be made ("Permission denied", "it is a symbolic link, which is
// left as it is"), empty when it was made or nothing needed keeping. `file` itself is never
// changed.
std::string KeepPreviousRecording(const std::filesystem::path& file);

// NAME.bak, for the texts that name it.
std::string BackupName(const std::string& path);

// The system's part of the above: copies `file` as `backup` by those rules, leaving `file` as it
// is; returns the reason it failed, empty when it did not. A failure leaves the older `backup` as
// it was and nothing else behind.
std::string ReplaceBackup(const std::filesystem::path& file, const std::filesystem::path& backup);
