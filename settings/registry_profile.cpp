// SPDX-License-Identifier: MIT
#include "settings/registry_profile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "settings/profile_names.h"
#include "winapi/wide_text.h"

namespace {

// A file name longer than any path Windows can open is no setting: it reads as missing.
constexpr DWORD kLongestFileNameBytes = 32768 * sizeof(wchar_t);

std::optional<std::uint32_t> ReadDword(HKEY key, const wchar_t* entry) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result =
        ::RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> ReadText(HKEY key, const wchar_t* entry) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (::RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size % sizeof(wchar_t) != 0 || size > kLongestFileNameBytes) {
        return std::nullopt;
    }
    // One more character than stored: a value written without its terminating zero gets one.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                           &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    // Up to the first zero, as every reader of a REG_SZ takes it.
    return Utf8FromWide(std::wstring(text.data()));
}

void CloseKey(HKEY key) {
    if (key != nullptr) {
        ::RegCloseKey(key);
    }
}

}  // namespace

std::wstring ProfileApplicationName() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            return std::filesystem::path(path.data(), path.data() + length).stem().wstring();
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ProfileKeyPath(const char* section) {
    return L"Software\\" + WideFromUtf8(kProfileCompany) + L"\\" + ProfileApplicationName() +
           L"\\" + WideFromUtf8(section);
}

CRegistryProfile::~CRegistryProfile() {
    Close();
}

void CRegistryProfile::Close() {
    CloseKey(readKey_);
    CloseKey(writeKey_);
    readKey_ = nullptr;
    writeKey_ = nullptr;
    readTried_ = false;
    writeTried_ = false;
}

HKEY CRegistryProfile::ReadKey() {
    if (!readTried_) {
        readTried_ = true;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKeyPath(section_).c_str(), 0, KEY_QUERY_VALUE,
                            &readKey_) != ERROR_SUCCESS) {
            readKey_ = nullptr;
        }
    }
    return readKey_;
}

HKEY CRegistryProfile::WriteKey() {
    if (!writeTried_) {
        writeTried_ = true;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKeyPath(section_).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &writeKey_, nullptr) != ERROR_SUCCESS) {
            writeKey_ = nullptr;
        }
    }
    return writeKey_;
}

std::string CRegistryProfile::ReadString(std::string_view entry, const std::string& fallback) {
    const HKEY key = ReadKey();
    return key != nullptr ? ReadText(key, WideFromUtf8(entry).c_str()).value_or(fallback)
                          : fallback;
}

std::uint32_t CRegistryProfile::ReadUnsigned(std::string_view entry, std::uint32_t fallback) {
    const HKEY key = ReadKey();
    return key != nullptr ? ReadDword(key, WideFromUtf8(entry).c_str()).value_or(fallback)
                          : fallback;
}

void CRegistryProfile::WriteString(std::string_view entry, const std::string& value) {
    const HKEY key = WriteKey();
    if (key == nullptr) {
        return;
    }
    const std::wstring text = WideFromUtf8(value);
    ::RegSetValueExW(key, WideFromUtf8(entry).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void CRegistryProfile::WriteInteger(std::string_view entry, std::int32_t value) {
    const HKEY key = WriteKey();
    if (key == nullptr) {
        return;
    }
    // As a DWORD: -1 is stored as 4294967295.
    const auto number = static_cast<DWORD>(value);
    ::RegSetValueExW(key, WideFromUtf8(entry).c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&number), sizeof number);
}
