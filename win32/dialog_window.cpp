// SPDX-License-Identifier: MIT
#include "win32/dialog_window.h"

#include <vector>

#include "win32/dialog_builder.h"
#include "winapi/wide_text.h"

// The template buffer is a local, which is enough because the call returns only after the dialog
// has ended. The object's own address travels along as the parameter that Procedure receives with
// WM_INITDIALOG.
INT_PTR CDialogWindow::DoModal(HWND owner) {
    const std::vector<unsigned short> words = BuildDialogTemplate(template_);
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                     reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                                     &CDialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
}

std::string CDialogWindow::ControlText(int id) const {
    const HWND control = Control(id);
    const int length = ::GetWindowTextLengthW(control);
    // One character more for the terminator: for "COM3" the length is 4, the buffer 5, and the
    // resize below cuts it back to the 4 copied. A failed or empty read gives an empty string.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Utf8FromWide(text);
}

void CDialogWindow::SetControlText(int id, const std::string& text) const {
    ::SetDlgItemTextW(window_, id, WideFromUtf8(text).c_str());
}

INT_PTR CALLBACK CDialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // Set before OnMessage sees WM_INITDIALOG, so Handle() and Control() already work in the
        // start-up code.
        reinterpret_cast<CDialogWindow*>(lParam)->window_ = window;
    }
    auto* dialog = reinterpret_cast<CDialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (dialog == nullptr) {
        return FALSE;  // the messages before WM_INITDIALOG (WM_SETFONT)
    }
    // Preset so that a handler which returns true without touching the result still reports the
    // message as handled.
    INT_PTR result = TRUE;
    if (!dialog->OnMessage(message, wParam, lParam, result)) {
        return FALSE;
    }
    return result;
}
