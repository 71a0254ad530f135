// SPDX-License-Identifier: MIT
#include "win32/options_dialog.h"

#include "resources/control_ids.h"
#include "settings/options_validation.h"
#include "win32/com_ports.h"
#include "winapi/wide_text.h"

COptionsDialog::COptionsDialog() : CDialogWindow(OptionsDialogTemplate()) {}

bool COptionsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            tooltips_.Attach(Handle());
            ports_ = PresentComPorts();
            DoDataExchange(false);
            ShowPortDevice();
            // The focus starts on OK, not on the first edit field.
            ::SetFocus(Control(ControlId::kOk));
            result = FALSE;
            return true;
        case WM_COMMAND:
            if (LOWORD(wParam) == ControlId::kPort && HIWORD(wParam) == EN_CHANGE) {
                ShowPortDevice();
                return true;
            }
            if (LOWORD(wParam) == IDOK) {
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

void COptionsDialog::ShowPortDevice() {
    tooltips_.SetText(ControlId::kPort,
                      PortFieldTip(ParseInteger(ControlText(ControlId::kPort)), ports_));
}

bool COptionsDialog::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        SetControlText(ControlId::kFileName, fileName);
        SetControlText(ControlId::kPeriod, std::to_string(period));
        SetControlText(ControlId::kPort, std::to_string(port));
        ::CheckDlgButton(Handle(), ControlId::kDot, separatorIndex == 0 ? BST_CHECKED : 0);
        ::CheckDlgButton(Handle(), ControlId::kComma, separatorIndex == 1 ? BST_CHECKED : 0);
        return true;
    }
    fileName = ControlText(ControlId::kFileName);
    if (const auto notice = ValidateOptions(ControlText(ControlId::kPeriod),
                                            ControlText(ControlId::kPort), period, port)) {
        Fail(notice->field == OptionsField::kPeriod ? ControlId::kPeriod : ControlId::kPort,
             notice->text);
        return false;
    }
    separatorIndex = ::IsDlgButtonChecked(Handle(), ControlId::kDot) == BST_CHECKED     ? 0
                     : ::IsDlgButtonChecked(Handle(), ControlId::kComma) == BST_CHECKED ? 1
                                                                                        : -1;
    return true;
}

void COptionsDialog::Fail(int id, const std::string& text) {
    ::MessageBoxW(Handle(), WideFromUtf8(text).c_str(),
                  WideFromUtf8(MainDialogTemplate().caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(Control(id));
    ::SendMessageW(Control(id), EM_SETSEL, 0, -1);
}
