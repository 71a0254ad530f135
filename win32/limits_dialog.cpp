// SPDX-License-Identifier: MIT
#include "win32/limits_dialog.h"

#include <utility>

#include "presenter/limit_form.h"
#include "resources/control_ids.h"
#include "winapi/wide_text.h"

namespace {

using ControlId::LimitField;

}  // namespace

CLimitsDialog::CLimitsDialog(std::vector<LimitSetting> limits)
    : CDialogWindow(LimitsDialogTemplate()), limits_(std::move(limits)) {}

bool CLimitsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog();
            result = TRUE;  // the focus on the first field
            return true;
        case WM_CTLCOLORSTATIC:
            return MessageColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                 result);
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                OnOk();
                return true;
            }
            if (id == IDCANCEL) {
                ::EndDialog(Handle(), IDCANCEL);
                return true;
            }
            const int row = (id - ControlId::kLimitRows) / ControlId::kLimitRowStep;
            if (HIWORD(wParam) == BN_CLICKED && row >= 0 && row < ControlId::kLimitRowCount &&
                id == LimitField(row, ControlId::kLimitRunCommand)) {
                OnRunCommand(row);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void CLimitsDialog::OnInitDialog() {
    int heading = ControlId::kLimitHeadings;
    for (const char* text : LimitColumnHeadings()) {
        SetControlText(heading++, text);
    }
    const std::vector<LimitRowInput> rows = LimitFormOf(limits_);
    for (int row = 0; row < ControlId::kLimitRowCount; ++row) {
        const LimitRowInput& input = rows[static_cast<std::size_t>(row)];
        SetControlText(LimitField(row, ControlId::kLimitLabel),
                       LimitRowNames()[static_cast<std::size_t>(row)].label);
        SetControlText(LimitField(row, ControlId::kLimitValue), input.limit);
        SetControlText(LimitField(row, ControlId::kLimitHysteresis), input.hysteresis);
        SetControlText(LimitField(row, ControlId::kLimitDelay), input.delay);
        const HWND recording = Control(LimitField(row, ControlId::kLimitRecording));
        for (const char* choice : LimitRecordingChoices()) {
            ::SendMessageW(recording, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(WideFromUtf8(choice).c_str()));
        }
        ::SendMessageW(recording, CB_SETCURSEL, static_cast<WPARAM>(input.recording), 0);
        ::CheckDlgButton(Handle(), LimitField(row, ControlId::kLimitRunCommand),
                         input.runCommand ? BST_CHECKED : BST_UNCHECKED);
        SetControlText(LimitField(row, ControlId::kLimitCommand), input.command);
        OnRunCommand(row);
    }
}

void CLimitsDialog::OnRunCommand(int row) {
    const bool ticked =
        ::IsDlgButtonChecked(Handle(), LimitField(row, ControlId::kLimitRunCommand)) == BST_CHECKED;
    ::EnableWindow(Control(LimitField(row, ControlId::kLimitCommand)), ticked ? TRUE : FALSE);
}

void CLimitsDialog::OnOk() {
    std::vector<LimitRowInput> inputs;
    for (int row = 0; row < ControlId::kLimitRowCount; ++row) {
        const LRESULT choice = ::SendMessageW(Control(LimitField(row, ControlId::kLimitRecording)),
                                              CB_GETCURSEL, 0, 0);
        inputs.push_back(
            {ControlText(LimitField(row, ControlId::kLimitValue)),
             ControlText(LimitField(row, ControlId::kLimitHysteresis)),
             ControlText(LimitField(row, ControlId::kLimitDelay)),
             choice == CB_ERR ? 0 : static_cast<int>(choice),
             ::IsDlgButtonChecked(Handle(), LimitField(row, ControlId::kLimitRunCommand)) ==
                 BST_CHECKED,
             ControlText(LimitField(row, ControlId::kLimitCommand))});
    }
    LimitFormResult read = ReadLimitForm(inputs);
    if (!read.why.empty()) {
        Refuse(read.why, read.row);
        return;
    }
    limits_ = std::move(read.limits);
    message_.clear();
    ::EndDialog(Handle(), IDOK);
}

void CLimitsDialog::Refuse(const std::string& why, int row) {
    message_ = why;
    SetControlText(ControlId::kLimitsMessage, why);
    if (row >= 0) {
        const HWND field = Control(LimitField(row, ControlId::kLimitValue));
        ::SetFocus(field);
        ::SendMessageW(field, EM_SETSEL, 0, -1);
    }
}

bool CLimitsDialog::MessageColour(HDC dc, HWND control, INT_PTR& result) const {
    if (::GetDlgCtrlID(control) != ControlId::kLimitsMessage) {
        return false;
    }
    ::SetTextColor(dc, RGB(0xB0, 0x00, 0x00));
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    result = reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    return true;
}
