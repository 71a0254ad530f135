// SPDX-License-Identifier: MIT
#include "settings/registry_store.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "winapi/wide_text.h"

namespace {

// Stores the settings as four values under one key of the current user, named after the running
// executable. LoadSettings begins with the defaults and falls back entry by entry, so one missing
// or mistyped value does not spoil the others. SaveSettings creates the key if necessary and
// writes all four values, without reporting a failure to the caller. Text is converted at this
// boundary, from UTF-8 in AppSettings to wide characters in the registry and back.
constexpr const wchar_t* kFileNameEntry = L"FileName";
constexpr const wchar_t* kPeriodEntry = L"Period";
constexpr const wchar_t* kPortEntry = L"Port";
constexpr const wchar_t* kSeparatorEntry = L"Separator";

// A file name longer than any path Windows can open is no setting: it reads as missing.
constexpr DWORD kLongestFileNameBytes = 32768 * sizeof(wchar_t);

// Closes the key when it goes out of scope.
class CProfileKey {
  public:
    CProfileKey() = default;
    ~CProfileKey() {
        if (key_ != nullptr) {
            ::RegCloseKey(key_);
        }
    }
    // A copy would hold the same handle and close it a second time.
    CProfileKey(const CProfileKey&) = delete;
    CProfileKey& operator=(const CProfileKey&) = delete;

    // Call Open or Create once per object: another successful call would overwrite the handle
    // without closing the first. Open asks only for the right to read values, Create only for the
    // right to set them.
    bool Open() {
        return ::RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKeyPath().c_str(), 0, KEY_QUERY_VALUE,
                               &key_) == ERROR_SUCCESS;
    }
    bool Create() {
        // Opens the key if it exists already and otherwise creates it, with any missing parents.
        return ::RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKeyPath().c_str(), 0, nullptr, 0,
                                 KEY_SET_VALUE, nullptr, &key_, nullptr) == ERROR_SUCCESS;
    }
    HKEY Get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

std::optional<std::uint32_t> ReadDword(HKEY key, const wchar_t* entry) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    // Holds the buffer's size on the way in and the stored size on the way out.
    DWORD size = sizeof value;
    const LONG result =
        ::RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // A value longer than four bytes makes the call fail, and a shorter one is caught by the size
    // test, so only a full DWORD gets through.
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> ReadString(HKEY key, const wchar_t* entry) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first call passes no buffer and only asks for type and size. Checking them here keeps a
    // value of the wrong kind, or an oversized one, from being allocated and read.
    if (::RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size % sizeof(wchar_t) != 0 || size > kLongestFileNameBytes) {
        return std::nullopt;
    }
    // One more character than stored: a value written without its terminating zero gets one.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    // Size still excludes the extra character, so that one stays zero. A value of 6 bytes gets 4
    // characters and at most 3 are filled. If the value has grown since the first call, this one
    // fails and the entry reads as missing.
    if (::RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                           &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    // Up to the first zero, as every reader of a REG_SZ takes it.
    return Utf8FromWide(std::wstring(text.data()));
}

std::int32_t ReadInteger(HKEY key, const wchar_t* entry, std::int32_t fallback) {
    const std::optional<std::uint32_t> raw = ReadDword(key, entry);
    // Keeps the bit pattern, so a negative number survives saving and loading: -1 is stored as
    // 0xFFFFFFFF and comes back as -1. No range is checked here.
    return raw ? static_cast<std::int32_t>(*raw) : fallback;
}

void WriteDword(HKEY key, const wchar_t* entry, std::uint32_t number) {
    const DWORD value = number;
    ::RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

std::wstring ProfileApplicationName() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the path was cut off, so the buffer doubles from
        // 260 to 520 and so on until it fits. A failed call returns 0, which ends the loop with an
        // empty name.
        if (length < path.size()) {
            // Drops folder and extension: C:\Tools\Meter.exe gives Meter.
            return std::filesystem::path(path.data(), path.data() + length).stem().wstring();
        }
        path.resize(path.size() * 2);
    }
}

// The path is relative to HKEY_CURRENT_USER. Since it contains the executable's name, a renamed
// copy of the program keeps separate settings.
std::wstring ProfileKeyPath() {
    return std::wstring(L"Software\\") + kRegistryCompany + L"\\" + ProfileApplicationName() +
           L"\\" + kRegistrySection;
}

void LoadSettings(AppSettings& settings) {
    const AppSettings defaults;
    // Set before the key is opened, so the caller has usable settings even on a first run with no
    // key.
    settings = defaults;
    CProfileKey key;
    if (!key.Open()) {
        return;
    }
    settings.fileName = ReadString(key.Get(), kFileNameEntry).value_or(defaults.fileName);
    settings.period = ReadInteger(key.Get(), kPeriodEntry, defaults.period);
    settings.port = ReadInteger(key.Get(), kPortEntry, defaults.port);
    const std::int32_t code =
        ReadInteger(key.Get(), kSeparatorEntry, static_cast<unsigned char>(defaults.separator));
    // Only the low byte counts: a stored 0x12C gives 0x2C, a comma.
    settings.separator = static_cast<char>(static_cast<std::uint32_t>(code) & 0xFFu);
}

void SaveSettings(const AppSettings& settings) {
    CProfileKey key;
    if (!key.Create()) {
        return;
    }
    // Kept in a variable so that its buffer outlives the call below. The size given there is in
    // bytes and includes the terminating zero: a name of 5 characters is written as 12 bytes.
    const std::wstring name = WideFromUtf8(settings.fileName);
    ::RegSetValueExW(key.Get(), kFileNameEntry, 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(name.c_str()),
                     static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    WriteDword(key.Get(), kPeriodEntry, static_cast<std::uint32_t>(settings.period));
    WriteDword(key.Get(), kPortEntry, static_cast<std::uint32_t>(settings.port));
    // Going through unsigned char stops a character above 127 from being sign-extended: 0xB7 is
    // stored as 183, not as 0xFFFFFFB7.
    WriteDword(key.Get(), kSeparatorEntry, static_cast<unsigned char>(settings.separator));
}
