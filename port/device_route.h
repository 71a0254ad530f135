// SPDX-License-Identifier: MIT
#pragma once
// The chain of links from a port's path to its device, to tell a link made anew from a stale one.

#include <cstdint>
#include <string>
#include <vector>

struct LinkHop {
    // The link's own file system and inode, and when it was made or last renamed: a file system
    // may hand a new link the inode number of one just removed.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::string target;

    bool operator==(const LinkHop&) const = default;
};

struct DeviceRoute {
    std::vector<LinkHop> links;  // in order from the port's path
    std::string end;             // where the links lead, whether or not anything is there

    bool operator==(const DeviceRoute&) const = default;
    // A pseudo-terminal's number is handed to the next terminal opened once it is gone.
    bool EndsAtPseudoTerminal() const;
};

DeviceRoute TraceDeviceRoute(const std::string& path);

// The device itself, so that a link and the device it leads to are one port. Empty, with the
// system's reason in `error`, when there is none.
std::string CanonicalDevice(const std::string& path, int& error);
