// SPDX-License-Identifier: MIT
#pragma once
// A profile held in memory, for the main window's tests on both systems: the settings rules
// (LoadSettings, SaveSettings) read and write it as they do the profile file or the registry.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "settings/profile.h"
#include "settings/settings_store.h"

class MemoryProfile final : public IProfile {
  public:
    // What the profile holds, as the settings rules store and read it.
    void Store(const AppSettings& settings) {
        SaveSettings(settings, *this);
        saves = 0;
    }
    AppSettings Stored() {
        AppSettings settings;
        LoadSettings(settings, *this);
        return settings;
    }

    std::string ReadString(std::string_view entry, const std::string& fallback) override {
        const auto found = strings_.find(std::string(entry));
        return found == strings_.end() ? fallback : found->second;
    }
    std::uint32_t ReadUnsigned(std::string_view entry, std::uint32_t fallback) override {
        const auto found = numbers_.find(std::string(entry));
        return found == numbers_.end() ? fallback : found->second;
    }
    void WriteString(std::string_view entry, const std::string& value) override {
        strings_[std::string(entry)] = value;
        written_ = true;
    }
    void WriteInteger(std::string_view entry, std::int32_t value) override {
        numbers_[std::string(entry)] = static_cast<std::uint32_t>(value);
        written_ = true;
    }
    void Close() override {
        saves += written_ ? 1 : 0;
        written_ = false;
    }

    int saves = 0;  // closes after a write: one per SaveSettings

  private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, std::uint32_t> numbers_;
    bool written_ = false;
};
