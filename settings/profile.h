// SPDX-License-Identifier: MIT
#pragma once
// The user's profile as the settings rules use it: string and integer entries of one section,
// kProfileSection unless the backend was made for another. One backend per system: the profile file
// on Linux, the registry on Windows. The file or key is opened at the first read or write and let
// go by Close, so that one backend object can serve any number of loads and saves. Neither backend
// reports a failure: a missing or unreadable entry reads as its fallback, and a failed write is
// dropped.

#include <cstdint>
#include <string>
#include <string_view>

class IProfile {
  public:
    virtual ~IProfile() = default;

    // The entry's text, or `fallback` when there is no such entry.
    virtual std::string ReadString(std::string_view entry, const std::string& fallback) = 0;
    // The entry's number as a 32-bit unsigned one (a stored -1 reads as 4294967295), or
    // `fallback` when there is no such entry or it holds no number that fits in 32 bits.
    virtual std::uint32_t ReadUnsigned(std::string_view entry, std::uint32_t fallback) = 0;

    virtual void WriteString(std::string_view entry, const std::string& value) = 0;
    virtual void WriteInteger(std::string_view entry, std::int32_t value) = 0;

    // Stores what was written and lets go of the file or key.
    virtual void Close() = 0;

  protected:
    IProfile() = default;
    IProfile(const IProfile&) = default;
    IProfile& operator=(const IProfile&) = default;
};
