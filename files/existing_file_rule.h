// SPDX-License-Identifier: MIT
#pragma once
// What a write may do with a file that is already there, by its kind: only a regular file has
// contents that a new one may take the place of; a pipe or a terminal is something to write into;
// a folder, a block device (a disk) or a socket is never written at all.

#include <sys/stat.h>

enum class ExistingFileUse { kReplace, kWriteInPlace, kRefuse };

struct ExistingFileRule {
    mode_t type;
    ExistingFileUse use;
    const char* refusal;  // the reason, for kRefuse
};

inline constexpr ExistingFileRule kExistingFileRules[] = {
    {S_IFREG, ExistingFileUse::kReplace, nullptr},
    {S_IFIFO, ExistingFileUse::kWriteInPlace, nullptr},
    {S_IFCHR, ExistingFileUse::kWriteInPlace, nullptr},
    {S_IFDIR, ExistingFileUse::kRefuse, "Is a directory"},
    {S_IFBLK, ExistingFileUse::kRefuse, "Is a block device"},
    {S_IFSOCK, ExistingFileUse::kRefuse, "Is a socket"},
};

inline ExistingFileRule RuleForExisting(mode_t mode) {
    for (const ExistingFileRule& rule : kExistingFileRules) {
        if ((mode & S_IFMT) == rule.type) {
            return rule;
        }
    }
    return {mode & S_IFMT, ExistingFileUse::kRefuse, "Is not a file"};
}
