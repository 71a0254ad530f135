// SPDX-License-Identifier: MIT
#pragma once
// Where the main window's settings are kept between runs: the profile file on Linux, the
// registry on Windows.

#include "settings/app_settings.h"

class ISettingsProfile {
  public:
    virtual ~ISettingsProfile() = default;
    virtual void Load(AppSettings& settings) = 0;
    virtual void Save(const AppSettings& settings) = 0;
};
