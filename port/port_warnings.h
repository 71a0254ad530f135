// SPDX-License-Identifier: MIT
#pragma once
// Where the port tells the user about refused settings; the app shows modal boxes, tests record.

#include <string>

class IPortWarnings {
  public:
    virtual ~IPortWarnings() = default;
    // Caption "Warning!", one OK button.
    virtual void ShowWarning(const std::string& text) = 0;
};
