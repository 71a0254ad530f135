// SPDX-License-Identifier: MIT
#pragma once
// The settings kept in memory instead of the profile, for the main window's tests on both systems.

#include "presenter/settings_profile.h"

struct MemoryProfile : ISettingsProfile {
    void Load(AppSettings& loaded) override { loaded = settings; }
    void Save(const AppSettings& saved) override {
        settings = saved;
        ++saves;
    }
    AppSettings settings;
    int saves = 0;
};
