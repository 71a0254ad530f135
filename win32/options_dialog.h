// SPDX-License-Identifier: MIT
#pragma once
// Edits the four settings on the Windows dialog manager; the same dialog serves as the About box.

#include <string>
#include <vector>

#include "win32/control_tooltips.h"
#include "win32/dialog_window.h"

class COptionsDialog : public CDialogWindow {
  public:
    COptionsDialog();

    // Moves values between controls and members: 1006, 1007 (1..3600), 1008 (1..9), 1014/1015.
    // When saving, stops at the first field that fails, shows the notice and focuses that field.
    bool DoDataExchange(bool saveAndValidate);

    std::string fileName;  // UTF-8
    int period = 0;
    int port = 0;
    int separatorIndex = -1;  // 0 Dot, 1 Comma, -1 none chosen

  protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  private:
    void Fail(int id, const std::string& text);
    // The port field's tip: the device the typed number opens, and the ports present.
    void ShowPortDevice();

    CControlTooltips tooltips_;
    std::vector<std::string> ports_;
};
