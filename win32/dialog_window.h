// SPDX-License-Identifier: MIT
#pragma once
// A modal dialog run by the Windows dialog manager from one of the shared templates: the template
// becomes a DLGTEMPLATEEX in memory, and the dialog procedure hands every message to the object.

#include <windows.h>

#include <string>

#include "resources/dialog_template.h"

class CDialogWindow {
  public:
    explicit CDialogWindow(const DialogTemplate& dialog) : template_(dialog) {}
    virtual ~CDialogWindow() = default;
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    // Runs the dialog modally (DialogBoxIndirectParamW); returns what EndDialog was given, or -1
    // when it could not be made.
    INT_PTR DoModal(HWND owner);

    HWND Handle() const { return window_; }
    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    // Control texts in UTF-8.
    std::string ControlText(int id) const;
    void SetControlText(int id, const std::string& text) const;

  protected:
    // One message; true when it was handled (the dialog manager's own handling is skipped), with
    // the result for the few messages whose result is the procedure's return value.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) = 0;

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const DialogTemplate& template_;
    HWND window_ = nullptr;
};
