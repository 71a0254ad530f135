// SPDX-License-Identifier: MIT
#include "tests/windows/windows_test_profile.h"

#include <windows.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "settings/profile_names.h"
#include "settings/registry_profile.h"
#include "winapi/wide_text.h"

namespace {

std::wstring ApplicationKeyPath() {
    return L"Software\\" + WideFromUtf8(kProfileCompany) + L"\\" + ProfileApplicationName();
}

void RemoveApplicationKey() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ApplicationKeyPath().c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, ApplicationKeyPath().c_str());
}

}  // namespace

WindowsTestProfile::WindowsTestProfile() : savedWorkDir_(std::filesystem::current_path()) {
    std::random_device random;
    workDir_ = std::filesystem::temp_directory_path() /
               (L"tolvex-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(random()));
    std::error_code error;
    // create_directory also returns false for a folder that already exists, so a test does not
    // take over an older one.
    if (!std::filesystem::create_directory(workDir_, error)) {
        throw std::runtime_error("cannot make the test's working folder");
    }
    std::filesystem::current_path(workDir_);
    RemoveApplicationKey();
}

WindowsTestProfile::~WindowsTestProfile() {
    RemoveApplicationKey();
    std::error_code error;
    // Windows does not delete a folder that is a process's current one, so leave it first; the
    // error_code forms report failures without throwing from the destructor.
    std::filesystem::current_path(savedWorkDir_, error);
    std::filesystem::remove_all(workDir_, error);
}

void WindowsTestProfile::PutRaw(const std::wstring& entry, unsigned long type, const void* data,
                                unsigned long size) const {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, ProfileKeyPath().c_str(), entry.c_str(), type, data, size);
}

WindowsTestProfile::RawValue WindowsTestProfile::GetRaw(const std::wstring& entry) const {
    RawValue raw;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKeyPath().c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return raw;
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first call asks for the size alone, the second fills the buffer. `raw.type` is set only
    // on success, so a failed read looks like a missing entry.
    if (::RegQueryValueExW(key, entry.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        raw.bytes.resize(size);
        if (::RegQueryValueExW(key, entry.c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(raw.bytes.data()), &size) == ERROR_SUCCESS) {
            raw.type = type;
            raw.bytes.resize(size);
        } else {
            raw.bytes.clear();
        }
    }
    ::RegCloseKey(key);
    return raw;
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream closes at the end of the statement, so the file is no longer held open on
// return.
void PutFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
