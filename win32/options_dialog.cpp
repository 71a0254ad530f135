// SPDX-License-Identifier: MIT
#include "win32/options_dialog.h"

#include <charconv>
#include <string_view>

#include "resources/control_ids.h"
#include "winapi/wide_text.h"

namespace {

// The number a field holds, blanks around it allowed; false for anything else.
bool ParseInteger(std::string_view text, int& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off by hand: "+15"
    // is parsed as "15".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    // Parsing stops at the first character that is not part of the number, so success alone is not
    // enough: "12a" yields 12 with end at the 'a', and the end check rejects it. A number too
    // large for int fails through error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

COptionsDialog::COptionsDialog() : CDialogWindow(OptionsDialogTemplate()) {}

bool COptionsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            // The members are loaded into the controls before the dialog is shown, so the caller
            // sets them before running it.
            DoDataExchange(false);
            // The focus starts on OK, not on the first edit field.
            ::SetFocus(Control(ControlId::kOk));
            // FALSE tells the dialog manager that the focus is already set; TRUE would let it move
            // the focus to its own default control.
            result = FALSE;
            return true;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // A failed save leaves the dialog open for correction, and the command still
                // counts as handled.
                if (DoDataExchange(true)) {
                    ::EndDialog(Handle(), IDOK);
                }
                return true;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(Handle(), IDCANCEL);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Members are stored one by one in this order, so those ahead of a failing field already hold
// their new values when this returns false. Loading cannot fail.
bool COptionsDialog::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        fileName = ControlText(ControlId::kFileName);
    } else {
        SetControlText(ControlId::kFileName, fileName);
    }
    if (!ExchangeInteger(saveAndValidate, ControlId::kPeriod, period, 1, 3600)) {
        return false;
    }
    if (!ExchangeInteger(saveAndValidate, ControlId::kPort, port, 1, 9)) {
        return false;
    }
    // With neither button checked the index becomes -1 and the save still succeeds; loading -1
    // clears both.
    if (saveAndValidate) {
        separatorIndex = ::IsDlgButtonChecked(Handle(), ControlId::kDot) == BST_CHECKED     ? 0
                         : ::IsDlgButtonChecked(Handle(), ControlId::kComma) == BST_CHECKED ? 1
                                                                                            : -1;
    } else {
        ::CheckDlgButton(Handle(), ControlId::kDot, separatorIndex == 0 ? BST_CHECKED : 0);
        ::CheckDlgButton(Handle(), ControlId::kComma, separatorIndex == 1 ? BST_CHECKED : 0);
    }
    return true;
}

bool COptionsDialog::ExchangeInteger(bool save, int id, int& value, int low, int high) {
    if (!save) {
        SetControlText(id, std::to_string(value));
        return true;
    }
    // Parsed into a local, so value keeps its old number unless both checks pass.
    int number = 0;
    if (!ParseInteger(ControlText(id), number)) {
        Fail(id, "Please enter an integer.");
        return false;
    }
    // Both bounds are allowed: with 1 to 9, 9 is stored and 10 is refused.
    if (number < low || number > high) {
        Fail(id, "Please enter an integer between " + std::to_string(low) + " and " +
                     std::to_string(high) + ".");
        return false;
    }
    value = number;
    return true;
}

void COptionsDialog::Fail(int id, const std::string& text) {
    ::MessageBoxW(Handle(), WideFromUtf8(text).c_str(),
                  WideFromUtf8(MainDialogTemplate().caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(Control(id));
    ::SendMessageW(Control(id), EM_SETSEL, 0, -1);
}
