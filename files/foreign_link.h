// SPDX-License-Identifier: MIT
#pragma once
// In a folder that everyone may write and that keeps each entry to its owner (the sticky bit, as
// /tmp has), another user can put a symbolic link under a name this user is about to create, and
// have this user's program write wherever it leads: a file of this user's, truncated. The kernel
// refuses to follow such links when fs.protected_symlinks is on; this is the same rule, for the
// machines where it is off.

#include <string>

// Whether `path` is a symbolic link that another user put in such a folder (neither this user nor
// the folder's owner made it), so that following it is not safe.
bool IsForeignLinkInSharedFolder(const std::string& path);
