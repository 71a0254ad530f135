// SPDX-License-Identifier: MIT
#include "port/device_route.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

namespace {

// As many as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// Linux gives pseudo-terminal slaves majors 136 to 143.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

}  // namespace

// Walks the links one by one and records each, stopping at the first path that is missing,
// unreadable or no link. A dangling link therefore still yields its target as the end.
DeviceRoute TraceDeviceRoute(const std::string& path) {
    DeviceRoute route;
    std::filesystem::path at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
        // readlink cuts a long target without an error, so a completely filled buffer is treated
        // as cut.
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) {
            break;
        }
        LinkHop link{st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec,
                     std::string(target, static_cast<std::size_t>(n))};
        const std::filesystem::path next = link.target;
        // A relative target starts from the link's own folder: /dev/serial/by-id/x with target
        // ../../ttyUSB0 leads to /dev/ttyUSB0.
        at = (next.is_absolute() ? next : at.parent_path() / next).lexically_normal();
        route.links.push_back(std::move(link));
    }
    route.end = at.string();
    return route;
}

bool DeviceRoute::EndsAtPseudoTerminal() const {
    // The name alone decides here, so a terminal that is already gone is still recognised; the
    // device number below needs an existing node.
    if (end.rfind("/dev/pts/", 0) == 0) {
        return true;
    }
    struct stat st {};
    return ::stat(end.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           ::major(st.st_rdev) >= kFirstPtyMajor && ::major(st.st_rdev) <= kLastPtyMajor;
}

std::string CanonicalDevice(const std::string& path, int& error) {
    std::error_code failure;
    const std::filesystem::path device = std::filesystem::canonical(path, failure);
    error = failure.value();
    return failure ? std::string() : device.string();
}
