// SPDX-License-Identifier: MIT
#pragma once
// A small, real file system for a test that needs one to run full: a tmpfs made on `folder`, seen
// by this process alone (a mount namespace of its own, / made private, so nothing shows outside and
// it goes with the process). It changes the whole process, so tests call it in a forked child.

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>

// `size` as tmpfs takes it ("8k"); false without the right to mount (root with CAP_SYS_ADMIN).
inline bool MountPrivateTmpfs(const std::filesystem::path& folder, const std::string& size) {
    std::filesystem::create_directory(folder);
    const std::string options = "size=" + size;
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tolvex-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}
