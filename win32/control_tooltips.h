// SPDX-License-Identifier: MIT
#pragma once
// Tooltips on a dialog's controls, set by control number: each tool is the control's own window,
// where the mouse is when it is over the control.

#include <windows.h>

#include <string>

class CControlTooltips {
  public:
    // Makes the tooltip window of `dialog`; it goes with the dialog.
    void Attach(HWND dialog);
    // Control `id`'s tip from now on, in UTF-8; an empty text shows no tip.
    void SetText(int id, const std::string& text);
    HWND Window() const { return tooltips_; }

  private:
    bool HasTool(HWND control) const;
    void AddTool(HWND control);

    HWND dialog_ = nullptr;
    HWND tooltips_ = nullptr;
};
