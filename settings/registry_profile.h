// SPDX-License-Identifier: MIT
#pragma once
// The profile on Windows: the per-user registry, where a profile with a company key lives there:
// HKEY_CURRENT_USER\Software\Halvorn\<application name>\TolvexUSB. Strings are REG_SZ values,
// integers REG_DWORDs.

#include <windows.h>

#include <string>

#include "settings/profile.h"
#include "settings/profile_names.h"

// The running program's file name without folder and extension: "tolvexusb" for tolvexusb.exe.
std::wstring ProfileApplicationName();

// Software\Halvorn\<application name>\<section>, under HKEY_CURRENT_USER.
std::wstring ProfileKeyPath(const char* section = kProfileSection);

// The key is opened at the first read and made at the first write after Close. An entry that is
// missing, or not of its type (REG_SZ, REG_DWORD) and size, reads as its fallback.
class CRegistryProfile final : public IProfile {
  public:
    // The entries of `section`, a key of its own.
    explicit CRegistryProfile(const char* section = kProfileSection) : section_(section) {}
    ~CRegistryProfile() override;
    CRegistryProfile(const CRegistryProfile&) = delete;
    CRegistryProfile& operator=(const CRegistryProfile&) = delete;

    std::string ReadString(std::string_view entry, const std::string& fallback) override;
    std::uint32_t ReadUnsigned(std::string_view entry, std::uint32_t fallback) override;
    void WriteString(std::string_view entry, const std::string& value) override;
    void WriteInteger(std::string_view entry, std::int32_t value) override;
    void Close() override;

  private:
    // The key opened for reading, or made for writing; null when that failed.
    HKEY ReadKey();
    HKEY WriteKey();

    const char* section_;
    HKEY readKey_ = nullptr;
    HKEY writeKey_ = nullptr;
    bool readTried_ = false;
    bool writeTried_ = false;
};
