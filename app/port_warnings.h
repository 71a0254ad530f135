// SPDX-License-Identifier: MIT
#pragma once
// The port's warnings as modal message boxes without an owner.

#include "port/meter_port.h"

class CMessageBoxWarnings : public IPortWarnings {
  public:
    void ShowWarning(const std::string& text) override;
};
