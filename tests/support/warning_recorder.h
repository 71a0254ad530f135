// SPDX-License-Identifier: MIT
#pragma once
// The port's warnings as a test sees them: recorded in order instead of shown.

#include <functional>
#include <string>
#include <vector>

#include "port/port_warnings.h"

struct WarningRecorder : IPortWarnings {
    void ShowWarning(const std::string& text) override {
        texts.push_back(text);
        if (onWarning) {
            onWarning();
        }
    }
    std::vector<std::string> texts;
    // Runs while the warning is up, as a modal box would let the timers run.
    std::function<void()> onWarning;
};
