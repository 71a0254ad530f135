// SPDX-License-Identifier: MIT
#pragma once
// A private working folder and an empty registry profile for one test of a Windows part: the
// folder is made the current one, and the test program's own key (Software\Halvorn\<program
// name>) is removed before and after, so every test starts from the first run's state.

#include <filesystem>
#include <string>

class WindowsTestProfile {
  public:
    // Throws std::runtime_error when the folder cannot be made.
    WindowsTestProfile();
    ~WindowsTestProfile();
    WindowsTestProfile(const WindowsTestProfile&) = delete;
    WindowsTestProfile& operator=(const WindowsTestProfile&) = delete;

    const std::filesystem::path& WorkDir() const { return workDir_; }
    std::filesystem::path WorkFile(const std::wstring& name) const { return workDir_ / name; }

    // Stores raw bytes under `entry` in the settings key, of any type and size, as a user with the
    // registry editor could have left them.
    void PutRaw(const std::wstring& entry, unsigned long type, const void* data,
                unsigned long size) const;
    // The type and bytes stored under `entry`; type 0 (REG_NONE) and no bytes when it is missing.
    struct RawValue {
        unsigned long type = 0;
        std::string bytes;
    };
    RawValue GetRaw(const std::wstring& entry) const;

  private:
    std::filesystem::path workDir_;
    std::filesystem::path savedWorkDir_;
};

// The whole file as bytes; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);
void PutFile(const std::filesystem::path& path, const std::string& bytes);
