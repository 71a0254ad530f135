// SPDX-License-Identifier: MIT
#pragma once
// A file the user names for an export or an image: it gets the whole new content, or the file
// that was there stays as it was.

#include <string>
#include <string_view>

// Writes `content` as the file `path`, following links to the file they lead to.
// - A regular file, or a name not taken yet, is replaced only once the new content is written,
//   on the disk and closed without error: the content goes into a temporary file beside the
//   target, which then takes its name (and the old file's mode). On any failure the temporary
//   file is removed and the old file is untouched.
// - A regular file that a writer holds locked (a record file being recorded) is refused, and so
//   is one this user may not write (read-only), as writing it in place would be.
// - A link that another user put in a shared folder (foreign_link.h) is not followed: refused.
// - A named pipe or a character device is written in place, never replaced; a pipe that nobody
//   reads is refused at once instead of waiting for a reader, and one whose reader takes nothing
//   for 5 seconds is given up.
// - Anything else (a folder, a block device, a socket) is refused.
// Returns false with a short reason in `reason`: "No space left on device", "Is a directory".
bool WriteWholeFile(const std::string& path, std::string_view content, std::string& reason);
